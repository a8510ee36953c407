// The credits screen over the whole main window while the model's showCredits is on: a night sky
// with twinkling stars over a ground strip, the title with the version and build date, the credits
// revealed one after another, and a raccoon walking to and fro. It follows its parent's size, redraws
// on a frame timer while shown and reads the time from the clock it is given, so every frame is
// a function of the time since it opened (CreditsScene). A click anywhere, the Close button and
// Escape call close; the link opens the maker's page. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QImage>
#include <QRectF>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace tx {

class Clock;

class CreditsOverlay : public QWidget {
    Q_OBJECT
public:
    static inline const QString accessibleSummary = QStringLiteral(
        "Tavrix credits: created by Kalmora, published by Kalmora, built by the Tavrix team.");

    CreditsOverlay(const Look& look, std::function<void()> close, QWidget* parent = nullptr);

    // The time source; null: the system clock. Restarts the animation at t = 0.
    void setClock(Clock* clock);
    void setOpenUrl(std::function<void(const QUrl&)> openUrl) { openUrl_ = std::move(openUrl); }
    // Seconds since the screen opened.
    double elapsed() const;
    // The screen drawn at time t, at the widget's size.
    QImage render(double t) const;
    QRectF closeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintAt(QPainter& p, double t) const;
    QRectF linkRect() const;

    std::function<void()> close_;
    std::function<void(const QUrl&)> openUrl_;
    Clock* clock_;
    double start_;
    QTimer frames_;
    mutable QRectF link_;
};

} // namespace tx
