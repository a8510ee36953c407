// One queued export: where it goes, in which format, the copy of the project it renders (taken
// when the job is made, so later edits do not reach it) and how far it has come. Plain value,
// kept and changed by the export queue on the main thread.
#pragma once

#include "editor/export_format.h"
#include "model/project.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace tx {

struct ExportJob {
    // Where a job stands. Only a failure carries a message; two failures are equal when their
    // messages are.
    class State {
    public:
        enum class Kind { failed, queued, running, done, cancelled };

        static State failed(QString message) { return State(Kind::failed, std::move(message)); }
        static State queued() { return State(Kind::queued); }
        static State running() { return State(Kind::running); }
        static State done() { return State(Kind::done); }
        static State cancelled() { return State(Kind::cancelled); }

        Kind kind() const { return kind_; }
        // The failure's message; empty for every other state.
        const QString& message() const { return message_; }

        friend bool operator==(const State&, const State&) = default;

    private:
        explicit State(Kind kind, QString message = {})
            : kind_(kind)
            , message_(std::move(message))
        {
        }
        Kind kind_;
        QString message_;
    };

    ExportJob(QString name, QUrl url, Exporter::Format format, Project project, State state,
        double progress = 0, std::optional<QDateTime> started = std::nullopt,
        std::optional<QDateTime> finished = std::nullopt);

    QUuid id = QUuid::createUuid();
    QString name; // the destination's last path component
    QUrl url; // the movie file, or the folder a folder format creates
    Exporter::Format format;
    Project project;
    State state;
    double progress = 0; // fraction done, 0..1
    std::optional<QDateTime> started;
    std::optional<QDateTime> finished;

    bool isActive() const
    {
        return state.kind() == State::Kind::queued || state.kind() == State::Kind::running;
    }

    // Seconds left of a running job, estimated from its pace so far once its progress passes
    // 0.02; none before that, without a start date, and in every other state.
    std::optional<double> remaining(const QDateTime& now) const;

    friend bool operator==(const ExportJob&, const ExportJob&) = default;
};

// The first running job of a list, if any.
std::optional<ExportJob> activeExport(const QList<ExportJob>& jobs);
// The number of waiting jobs.
int pendingExports(const QList<ExportJob>& jobs);
// A duration as "m:ss" under an hour and "h:mm:ss" from an hour on, rounded to whole seconds
// (halves away from zero): 75 s is "1:15", 3725 s is "1:02:05".
QString exportClock(double seconds);

} // namespace tx
