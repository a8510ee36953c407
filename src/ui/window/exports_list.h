// Every background export with its state, progress and time estimate, buttons to cancel a job
// and to show a finished file, and "Clear Finished". Rows are kept by job identifier and updated
// in place when the queue changes and once a second (for the time left). Main thread only.
#pragma once

#include "platform/sys/scheduler.h"
#include "ui/kit/themed.h"

#include <QMap>
#include <QUuid>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tx {

class ExportJobRow;
class ExportsFeed;

class ExportsList : public QWidget, public Themed {
    Q_OBJECT
public:
    ExportsList(ExportsFeed& feed, const Look& look, Scheduler& scheduler, QWidget* parent = nullptr);
    ~ExportsList() override;

    void setLook(const Look& look) override;
    int rowCount() const { return int(order_.size()); }
    ExportJobRow* rowAt(int index) const;
    QPushButton* clearButton() const { return clear_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    ExportsFeed& feed_;
    Look look_;
    Scheduler& scheduler_;
    Scheduler::Handle ticker_ = 0;
    QLabel* title_;
    QVBoxLayout* rowsLayout_;
    QPushButton* clear_;
    QMap<QUuid, ExportJobRow*> rows_;
    QList<QUuid> order_;
};

} // namespace tx
