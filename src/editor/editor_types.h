// Small value types of the editor model's state that views and operations share.
#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace tx {

// Where a drop would land while something is dragged over the timeline.
struct Ghost {
    int trackIndex = 0;
    double start = 0; // seconds, timeline time
    double duration = 0; // seconds

    friend bool operator==(const Ghost&, const Ghost&) = default;
};

// A media conversion in progress, shown in the media bin.
struct Conversion {
    QUuid id = QUuid::createUuid(); // never changes
    QUrl source; // the file being converted
    double progress = 0; // fraction done, 0..1
    std::optional<QString> error;

    Conversion() = default;
    explicit Conversion(QUrl source, double progress = 0, std::optional<QString> error = std::nullopt)
        : source(std::move(source))
        , progress(progress)
        , error(std::move(error))
    {
    }

    friend bool operator==(const Conversion&, const Conversion&) = default;
};

// A cut between two touching clips of one track; identified by the clip after it.
struct Cut {
    int trackIndex = 0;
    double t = 0; // seconds, timeline time
    QUuid before; // the clip ending at the cut
    QUuid after; // the clip starting there
    bool hasTransition = false;

    const QUuid& id() const { return after; }
    friend bool operator==(const Cut&, const Cut&) = default;
};

} // namespace tx
