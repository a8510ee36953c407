// One job in the exports list: its name on one line, its state at the right end (with "Cancel"
// while it waits or runs, "Show in File Manager" when done), and below it the progress and time
// left of a running job, how long a finished one took, or why it failed. Updated in place from
// the job on every redraw. Main thread only.
#pragma once

#include "editor/export_job.h"
#include "ui/kit/themed.h"

#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tx {

class ExportJobRow : public QWidget, public Themed {
    Q_OBJECT
public:
    ExportJobRow(const ExportJob& job, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // remaining: the queue's estimate for a running job.
    void setJob(const ExportJob& job, std::optional<double> remaining);
    const ExportJob& job() const { return job_; }

    // The texts shown, for the list and for tests.
    QString stateText() const;
    QString detailText() const;
    QLabel* nameLabel() const { return name_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* revealButton() const { return reveal_; }
    QProgressBar* progressBar() const { return progress_; }

    // The line under a running job: "42% · about 1:05 left · H.264 (MP4)".
    static QString runningDetail(const ExportJob& job, std::optional<double> remaining);

signals:
    void cancelRequested(const QUuid& id);
    void revealRequested(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    ExportJob job_;
    std::optional<double> remaining_;
    Look look_;
    QLabel* name_;
    QLabel* state_;
    QPushButton* cancel_;
    QPushButton* reveal_;
    QProgressBar* progress_;
    QLabel* detail_;
};

} // namespace tx
