// The credits screen over the whole main window while the model's showCredits is on: a night sky
// with twinkling stars over a ground strip, the title with the version and build date, the credits
// revealed one after another, and a raccoon walking to and fro. It follows its parent's size, redraws
// on a frame timer of the scheduler it is given and reads the time from its clock, so every frame
// is a function of the time since it opened (CreditsScene). It fades in as it opens; dismiss()
// fades it out and then deletes it. A click anywhere, the Close button and Escape call close; the
// link opens the maker's page. Main thread only.
#pragma once

#include "platform/sys/scheduler.h"
#include "ui/kit/themed.h"

#include <QImage>
#include <QRectF>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

namespace tx {

class Clock;

class CreditsOverlay : public QWidget {
    Q_OBJECT
public:
    static inline const QString accessibleSummary = QStringLiteral(
        "Tavrix credits: created by Kalmora, published by Kalmora, built by the Tavrix team.");

    CreditsOverlay(const Look& look, std::function<void()> close, QWidget* parent = nullptr);
    ~CreditsOverlay() override;

    // The time source; null: the system clock. Restarts the animation at t = 0.
    void setClock(Clock* clock);
    // What runs the frames; null: the main event loop.
    void setScheduler(Scheduler* scheduler);
    void setOpenUrl(std::function<void(const QUrl&)> openUrl) { openUrl_ = std::move(openUrl); }
    // Seconds since the screen opened.
    double elapsed() const;
    // The screen drawn at time t, at the widget's size.
    QImage render(double t) const;
    QRectF closeRect() const;
    // Where the last frame drew the title's letters.
    QRectF titleRect() const { return title_; }
    // The whole screen's opacity now: fading in from the opening, or out after dismiss().
    double opacity() const;
    // Fades out (faster after its own close action), takes no more input, then deletes itself.
    void dismiss();
    bool dismissing() const { return hideStart_.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintAt(QPainter& p, double t) const;
    void paintTitleGlow(QPainter& p, double y) const;
    QImage picture(double t, qreal scale) const;
    QRectF linkRect() const;
    void requestClose();
    void frame();
    void startFrames();

    std::function<void()> close_;
    std::function<void(const QUrl&)> openUrl_;
    Clock* clock_;
    Scheduler* scheduler_;
    Scheduler::Handle frames_ = 0;
    double start_;
    std::optional<double> hideStart_;
    double hideSeconds_ = 0;
    double hideFrom_ = 1;
    bool closing_ = false; // inside its own close action
    mutable QImage glow_; // the title's glow at glowScale_, made once
    mutable qreal glowScale_ = 0;
    mutable QRectF link_;
    mutable QRectF title_;
};

} // namespace tx
