#include "editor/export_job.h"

namespace tx {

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

} // namespace tx
