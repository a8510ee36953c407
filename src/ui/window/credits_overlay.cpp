/*
 * Draws an animated credits screen over its parent, fades it in and out and deletes it at the end.
 * A repeating scheduler task calls frame(), which asks for a repaint, and paintEvent() derives the
 * picture from the time since start_, so no animation state is carried between frames. A click or
 * Escape only calls the close callback through requestClose(); the fade-out begins when dismiss()
 * sets hideStart_, and frame() ends the screen once that fade is over. Painting also stores the
 * link and title rectangles and the title's glow, which is why those members are mutable.
 */
#include "ui/window/credits_overlay.h"

#include "platform/sys/clock.h"
#include "ui/theme/tfonts.h"
#include "ui/window/brand.h"
#include "ui/window/credits_scene.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tx {

namespace {

constexpr double frameSeconds = 1.0 / 60;
const QColor amber(0xFF, 0xAE, 0x2E);

struct Credit {
    const char* role;
    const char* name;
};
// Drawn in this order. paintAt() gives each entry the block delay of the same index, and its loop
// and height sum both count three blocks, so a fourth entry needs changes there too.
constexpr Credit credits[]
    = {{"CREATED BY", "Kalmora"}, {"PUBLISHED BY", "Kalmora · KLMR"}, {"BUILT BY", "The Tavrix team"}};

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

// Takes the font by value, so the caller's copy keeps its spacing. A negative spacing draws the
// letters closer together.
QFont spaced(QFont f, double spacing)
{
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// One centred line; returns its height.
double line(QPainter& p, double y, double width, const QString& text, const QFont& font, const QColor& colour)
{
    p.setFont(font);
    p.setPen(colour);
    const double h = QFontMetricsF(font).height();
    p.drawText(QRectF(0, y, width, h), Qt::AlignHCenter | Qt::AlignTop, text);
    return h;
}

} // namespace

CreditsOverlay::CreditsOverlay(const Look&, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , close_(std::move(close))
    , openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , clock_(&Clock::system())
    , scheduler_(&Scheduler::main())
    , start_(clock_->now())
{
    setAccessibleName(accessibleSummary);
    setFocusPolicy(Qt::StrongFocus);
    // With a parent, the event filter keeps the sizes equal from here on; without one, the widget
    // starts at a fixed size.
    if (parent) {
        resize(parent->size());
        parent->installEventFilter(this);
    } else {
        resize(900, 600);
    }
    startFrames();
}

CreditsOverlay::~CreditsOverlay()
{
    // The repeating task captures this, so it must not outlive the widget.
    scheduler_->cancel(frames_);
}

void CreditsOverlay::setClock(Clock* clock)
{
    clock_ = clock ? clock : &Clock::system();
    // A time read from the previous clock means nothing on the new one, so the start is read
    // again.
    start_ = clock_->now();
    update();
}

void CreditsOverlay::setScheduler(Scheduler* scheduler)
{
    // The handle belongs to the old scheduler, so it is cancelled there before the pointer
    // changes.
    scheduler_->cancel(frames_);
    scheduler_ = scheduler ? scheduler : &Scheduler::main();
    startFrames();
}

void CreditsOverlay::startFrames()
{
    frames_ = scheduler_->every(frameSeconds, [this] { frame(); });
}

void CreditsOverlay::frame()
{
    if (hideStart_ && clock_->now() - *hideStart_ >= hideSeconds_) {
        // Stopping the task first keeps further frames from arriving before the event loop deletes
        // the widget. The deletion is deferred because this code runs inside a member function of
        // the widget.
        scheduler_->cancel(frames_);
        frames_ = 0;
        hide();
        deleteLater();
        return;
    }
    update();
}

double CreditsOverlay::opacity() const
{
    const double now = clock_->now();
    if (hideStart_)
        return CreditsScene::hiddenOpacity(now - *hideStart_, hideSeconds_, hideFrom_);
    return CreditsScene::shownOpacity(now - start_);
}

void CreditsOverlay::dismiss()
{
    if (hideStart_)
        return;
    // Must come before hideStart_ is set, since opacity() switches to the fade-out from then on. A
    // screen dismissed at 0.4 while still fading in thus fades from 0.4 instead of jumping to 1.
    hideFrom_ = opacity();
    // closing_ is true only while close_() runs, so a dismiss() made from within that callback
    // gets closeSeconds, and one made later or from elsewhere gets hideSeconds.
    hideSeconds_ = closing_ ? CreditsScene::closeSeconds : CreditsScene::hideSeconds;
    hideStart_ = clock_->now();
    // What lies under the fading screen takes the pointer and the keys again at once.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    clearFocus();
    update();
}

void CreditsOverlay::requestClose()
{
    // Once the fade-out has begun, further requests are dropped, so the callback is not called
    // again for a screen that is already going.
    if (!close_ || hideStart_)
        return;
    closing_ = true;
    close_();
    closing_ = false;
}

double CreditsOverlay::elapsed() const
{
    return clock_->now() - start_;
}

bool CreditsOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    // The resize is only observed, not consumed, so the parent still handles its own event.
    return QWidget::eventFilter(watched, event);
}

QRectF CreditsOverlay::closeRect() const
{
    // The font and text must match those paintAt() draws in the button. The capsule adds 12 points
    // at each side and 6 above and below: a text of 50 by 16 gives 74 by 28, with its left edge 92
    // points from the widget's right.
    const QFont f = TFonts::body(12, QFont::Black);
    const double w = QFontMetricsF(f).horizontalAdvance(QStringLiteral("✕ Close")) + 24;
    const double h = QFontMetricsF(f).height() + 12;
    return {width() - 18 - w, 18, w, h};
}

QRectF CreditsOverlay::linkRect() const
{
    return link_;
}

QImage CreditsOverlay::render(double t) const
{
    return picture(t, 1);
}

QImage CreditsOverlay::picture(double t, qreal scale) const
{
    // Allocated in device pixels but painted in points: 900 by 600 at scale 2 makes an image of
    // 1800 by 1200.
    QImage image((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintAt(p, t);
    return image;
}

void CreditsOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double o = opacity();
    // At full opacity the frame is painted straight to the widget, without the detour through an
    // image; at zero nothing is drawn.
    if (o >= 1) {
        paintAt(p, elapsed());
    } else if (o > 0) {
        // The screen fades as one picture, so its layers do not show through one another.
        p.setOpacity(o);
        p.drawImage(QPointF(0, 0), picture(elapsed(), devicePixelRatioF()));
    }
}

void CreditsOverlay::paintTitleGlow(QPainter& p, double y) const
{
    const qreal scale = p.device() ? p.device()->devicePixelRatioF() : 1;
    const QFont title = spaced(TFonts::display(34), -0.5);
    const QFontMetricsF metrics(title);
    const QString text = QStringLiteral("TAVRIX");
    const double advance = metrics.horizontalAdvance(text);
    // The text and font are fixed, so the glow depends only on the device's pixel ratio. It is
    // blurred again only when that changes, not on every frame.
    if (glow_.isNull() || glowScale_ != scale) {
        QImage shape(QSizeF(advance * scale, metrics.height() * scale).toSize() + QSize(2, 2),
            QImage::Format_ARGB32_Premultiplied);
        shape.setDevicePixelRatio(scale);
        shape.fill(Qt::transparent);
        QPainter s(&shape);
        s.setRenderHint(QPainter::TextAntialiasing);
        s.setFont(title);
        s.setPen(Qt::white);
        s.drawText(QRectF(0, 0, advance, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
        s.end();
        glow_ = CreditsScene::glow(shape, CreditsScene::titleGlowRadius * scale);
        glowScale_ = scale;
    }
    // The margin is counted in whole pixels and turned back into points here: a radius of 10 at
    // scale 2 would give 60 pixels, or 30 points.
    const double margin = CreditsScene::glowMargin(CreditsScene::titleGlowRadius * scale) / scale;
    p.drawImage(QPointF((width() - advance) / 2 - margin, y - margin), glow_);
    title_ = QRectF((width() - advance) / 2, y, advance, metrics.height());
}

void CreditsOverlay::paintAt(QPainter& p, double t) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF canvas = size();
    const double w = canvas.width();
    p.fillRect(rect(), QColor(0, 0, 0, int(0.92 * 255)));
    CreditsScene::drawSky(p, canvas, t);

    // The text column, centred and lifted 40 points; its height is measured on the first pass.
    const QFont title = spaced(TFonts::display(34), -0.5);
    const QFont subtitle = spaced(TFonts::body(11, QFont::Black), 2);
    const QFont role = spaced(TFonts::body(10, QFont::Black), 3);
    const QFont name = TFonts::display(24, QFont::Bold);
    const QFont note = TFonts::body(12, QFont::Bold);
    const QFont legal = TFonts::body(10);
    const QFont link = TFonts::body(11, QFont::Bold);
    auto h = [](const QFont& f) { return QFontMetricsF(f).height(); };
    const double spacing = 14;
    const double blockHeight = h(role) + 3 + h(name);
    // Nine items (title, subtitle, rule, three credit blocks, note, legal line, link) have eight
    // gaps between them. Each term repeats a step of y below, so change both together or the
    // column is no longer centred.
    const double total = h(title) + h(subtitle) + (6 + 1.5 + 6) + 3 * blockHeight + (10 + h(note)) + h(legal)
        + h(link) + 8 * spacing;
    double y = (canvas.height() - total) / 2 - 40;

    // The title over its glow, an amber shadow without offset.
    paintTitleGlow(p, y);
    y += line(p, y, w, QStringLiteral("TAVRIX"), title, Qt::white) + spacing;
    const QString sub = QStringLiteral("VERSION ") + CreditsScene::version()
        + QString::fromUtf8("  ·  BUILT ") + CreditsScene::buildDate().toUpper();
    y += line(p, y, w, sub, subtitle, amber) + spacing;
    y += 6;
    QLinearGradient rule((w - 420) / 2, 0, (w + 420) / 2, 0);
    rule.setColorAt(0, Qt::transparent);
    rule.setColorAt(0.5, amber);
    rule.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF((w - 420) / 2, y, 420, 1.5), rule);
    y += 1.5 + 6 + spacing;

    for (int i = 0; i < 3; ++i) {
        const double delay = CreditsScene::blockDelays[i];
        const double opacity = CreditsScene::blockOpacity(t, delay);
        const double drop = CreditsScene::blockDrop(t, delay);
        if (opacity > 0) {
            line(p, y + drop, w, QString::fromUtf8(credits[i].role), role, white(0.55 * opacity));
            line(p, y + drop + h(role) + 3, w, QString::fromUtf8(credits[i].name), name, white(opacity));
        }
        // Moves on even while the block is still invisible, so the lines below keep their places
        // as the credits appear.
        y += blockHeight + spacing;
    }
    y += 10;
    auto fading = [&](int index, const QString& text, const QFont& font, QColor colour) {
        const double opacity = CreditsScene::fadeOpacity(t, CreditsScene::fadeDelays[index]);
        // Scales the colour's own alpha, so the legal line never gets past its 0.45; half-way
        // through its fade it stands at 0.225.
        colour.setAlphaF(colour.alphaF() * float(opacity));
        const double lineHeight = h(font);
        if (opacity > 0)
            line(p, y, w, text, font, colour);
        const QRectF area(0, y, w, lineHeight);
        y += lineHeight + spacing;
        return area;
    };
    fading(0, QStringLiteral("You found the secret screen. Thank you for editing with Tavrix!"), note,
        QColor(0x3F, 0xD0, 0xFF));
    fading(1, QString::fromUtf8("© Kalmora. Free software under the GNU GPL, version 3 or later."), legal,
        white(0.45));
    const QString address = Brand::domain();
    const QRectF linkLine = fading(2, address, link, amber);
    const double linkWidth = QFontMetricsF(link).horizontalAdvance(address);
    // Only as wide as the text, so a click beside the address closes the screen. Until the first
    // paint the rectangle is empty and takes no click.
    link_ = QRectF((w - linkWidth) / 2, linkLine.y(), linkWidth, linkLine.height());

    // Painted after the text, so the raccoon passes in front of it; the Close button comes last
    // and stays on top.
    CreditsScene::drawRaccoon(p, canvas, t);

    const QRectF button = closeRect();
    QPainterPath capsule;
    capsule.addRoundedRect(button, button.height() / 2, button.height() / 2);
    p.fillPath(capsule, white(0.12));
    p.setFont(TFonts::body(12, QFont::Black));
    p.setPen(Qt::white);
    p.drawText(button, Qt::AlignCenter, QStringLiteral("✕ Close"));
}

void CreditsOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Before 2.8 seconds a click here closes the screen like any other. The drawn link takes its
    // delay from fadeDelays[2], so keep the two equal.
    if (linkRect().contains(event->position()) && CreditsScene::fadeOpacity(elapsed(), 2.8) > 0) {
        if (openUrl_)
            openUrl_(Brand::site());
        return;
    }
    requestClose();
}

void CreditsOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !hideStart_) {
        requestClose();
        return;
    }
    // Other keys, and Escape during the fade-out, go to the base class, which lets them pass on to
    // the parent.
    QWidget::keyPressEvent(event);
}

} // namespace tx
