// What the editor model needs of the background export queue: add a job and see the jobs. The
// render subsystem's queue implements it; tests use a fake. Main thread only.
#pragma once

#include "editor/export_job.h"

#include <QList>

namespace tx {

class ExportQueueSink {
public:
    virtual ~ExportQueueSink() = default;
    // Appends the job and starts it at once when no export is running.
    virtual void add(const ExportJob& job) = 0;
    // Every job in the order added, finished ones included until cleared.
    virtual QList<ExportJob> jobs() const = 0;
};

} // namespace tx
