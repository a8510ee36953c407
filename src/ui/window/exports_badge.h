// The small capsule in the top bar that shows background exports: hidden while the queue is empty
// (its height kept, so the window below never moves), "EXPORTS" with a tick when nothing runs,
// else the running job's progress, percentage, time left and the number waiting ("42% · 1:05
// left", "+2"). A click opens or closes the exports list in a popup below it. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QAbstractButton>
#include <QPointer>

namespace tx {

class ExportsFeed;
class ExportsList;
class Scheduler;

class ExportsBadge : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    static inline const QString tooltip = QStringLiteral("Exports in the background. Click for the list.");

    ExportsBadge(ExportsFeed& feed, const Look& look, Scheduler& scheduler, QWidget* parent = nullptr);
    ~ExportsBadge() override;

    void setLook(const Look& look) override;
    // What the capsule says after its icon or progress bar: "EXPORTS", or "42% · 1:05 left".
    QString caption() const;
    // "+2" while jobs wait behind a running one; empty otherwise.
    QString waitingText() const;
    bool running() const;
    bool listShown() const;
    ExportsList* list() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void toggleList();
    QFont captionFont() const;

    ExportsFeed& feed_;
    Look look_;
    Scheduler& scheduler_;
    QPointer<QWidget> popup_;
    QPointer<ExportsList> list_;
};

} // namespace tx
