// What is selected on the timeline: one clip, by identifier, or nothing.
#pragma once

#include <QUuid>
#include <optional>

namespace tx {

class Selection {
public:
    static Selection none() { return Selection(); }
    static Selection clip(const QUuid& id) { return Selection(id); }

    bool isNone() const { return !clip_; }
    // The selected clip's identifier, absent when nothing is selected.
    std::optional<QUuid> clipID() const { return clip_; }

    friend bool operator==(const Selection&, const Selection&) = default;

private:
    Selection() = default;
    explicit Selection(const QUuid& id)
        : clip_(id)
    {
    }
    std::optional<QUuid> clip_;
};

} // namespace tx
