// What the exports badge and list need of the background export queue: the jobs in order, the
// estimated time left of a running job, cancelling, clearing the finished jobs, and showing a
// finished file in the file manager. The render subsystem's queue implements it (tests use a
// fake) and emits jobsChanged() after every change of its jobs. Main thread only.
#pragma once

#include "editor/export_job.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace tx {

class ExportsFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ExportJob> jobs() const = 0;
    // Seconds left of a running job once its progress passes 0.02; none otherwise.
    virtual std::optional<double> remaining(const ExportJob& job) const = 0;
    virtual void cancel(const QUuid& id) = 0;
    virtual void clearFinished() = 0;
    // Shows the file selected in the desktop's file manager.
    virtual void reveal(const QUrl& url) = 0;

    // The first running job, if any.
    std::optional<ExportJob> active() const;
    // The number of waiting jobs.
    int pending() const;

    // A duration as "m:ss" under an hour and "h:mm:ss" from an hour on, rounded to whole seconds
    // (halves away from zero): 75 s is "1:15", 3725 s is "1:02:05".
    static QString clock(double seconds);

signals:
    void jobsChanged();
};

} // namespace tx
