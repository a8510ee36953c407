/*
 * Builds export jobs and reads them for progress displays: time left, the running job, the number
 * waiting. The functions after the constructor change no job.
 */
#include "editor/export_job.h"

#include <cmath>

namespace tx {

// The id is no parameter: each job built here gets a new one, while a copy keeps its source's.
ExportJob::ExportJob(QString name, QUrl url, Exporter::Format format, Project project, State state,
    double progress, std::optional<QDateTime> started, std::optional<QDateTime> finished)
    : name(std::move(name))
    , url(std::move(url))
    , format(format)
    , project(std::move(project))
    , state(std::move(state))
    , progress(progress)
    , started(std::move(started))
    , finished(std::move(finished))
{
}

std::optional<double> ExportJob::remaining(const QDateTime& now) const
{
    // Written as a negated comparison so that a NaN progress is turned away too.
    if (state.kind() != State::Kind::running || !started || !(progress > 0.02))
        return std::nullopt;
    const double elapsed = double(started->msecsTo(now)) / 1000.0;
    // With 30 s elapsed at 0.25, 0.75 * 30 / 0.25 gives 90 s.
    return (1.0 - progress) * elapsed / progress;
}

std::optional<ExportJob> activeExport(const QList<ExportJob>& jobs)
{
    for (const ExportJob& job : jobs)
        if (job.state.kind() == ExportJob::State::Kind::running)
            return job;
    return std::nullopt;
}

int pendingExports(const QList<ExportJob>& jobs)
{
    int n = 0;
    for (const ExportJob& job : jobs)
        n += job.state.kind() == ExportJob::State::Kind::queued;
    return n;
}

QString exportClock(double seconds)
{
    // Rounded before the layout is chosen: 3599.6 becomes 3600 and reads "1:00:00", not "60:00".
    const long long s = std::llround(seconds);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

} // namespace tx
