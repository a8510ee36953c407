/*
 * Draws a clip's speed ramp on a logarithmic graph and turns mouse gestures into new ramps.
 * Painting, hit-testing and editing all read points(), which gives the live copy during a drag and
 * the normalised stored ramp otherwise. A press notes a dot, movement past a threshold rewrites
 * the live copy, and the release hands it to setRamp(); a double-click or the dot menu calls
 * setRamp() at once. No gesture edits clip_ itself, which changes only through setClip().
 */
#include "ui/inspector/speed_curve_editor.h"

#include "model/speed_ramps.h"
#include "tools/speed/retiming.h"
#include "ui/theme/tfonts.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// The ends of the speed axis as base-10 logarithms, shared by y() and s() so that the two stay
// inverses of each other.
const double lo = std::log10(SpeedRamps::minMul);
const double hi = std::log10(SpeedRamps::maxMul);

} // namespace

SpeedCurveEditor::SpeedCurveEditor(EditorDocument& model, const Clip& clip, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clip_(clip)
    , look_(look)
    , hint_(new QLabel(hint, this))
{
    hint_->setWordWrap(true);
    hint_->setFont(TFonts::body(10));
    // From its top down: a hint given too little height must not climb into the graph's labels.
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Must follow the creation of hint_, whose palette setLook() recolours.
    setLook(look);
}

QSize SpeedCurveEditor::sizeHint() const
{
    // The graph and every line of the hint at the editor's width (its preferred one before it has
    // a width). The editor places the hint itself rather than through a layout, so the sections
    // around it lay it out by these hints, which follow its width, and never cut the hint or let
    // it be drawn up into the graph's labels.
    const int preferred = hint_->sizeHint().width();
    const int w = width() > 0 ? width() : preferred;
    return {preferred, graphHeight + 4 + std::max(0, hint_->heightForWidth(w))};
}

QSize SpeedCurveEditor::minimumSizeHint() const
{
    return {leastWidth, sizeHint().height()};
}

void SpeedCurveEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    hint_->setGeometry(0, graphHeight + 4, width(), std::max(0, hint_->heightForWidth(width())));
    // A new width may need another number of the hint's lines.
    if (event->oldSize().width() != width())
        updateGeometry();
}

void SpeedCurveEditor::setLook(const Look& look)
{
    look_ = look;
    QPalette palette = hint_->palette();
    palette.setColor(QPalette::WindowText, look.muted);
    hint_->setPalette(palette);
    update();
}

// Leaves live_ alone, so a clip that arrives during a drag does not disturb the drawn copy; the
// release then commits to the id of the clip held by then.
void SpeedCurveEditor::setClip(const Clip& clip)
{
    clip_ = clip;
    update();
}

QList<SpeedPoint> SpeedCurveEditor::points() const
{
    if (live_)
        return *live_;
    return SpeedRamps::normalized(clip_.speedCurve.value_or(QList<SpeedPoint> {}));
}

// Used both to place a dot and to divide a pointer's speed back into a point's s, so the two
// directions agree even for a clip slower than Clip::minRate.
double SpeedCurveEditor::base() const
{
    return std::max(Clip::minRate, clip_.speed);
}

QRectF SpeedCurveEditor::box() const
{
    return {0, 0, double(width()), double(graphHeight)};
}

// A point's x is a fraction of the width and its height shows the effective speed: at width 240
// and base 2, the point (0.5, 0.5) plays at 1× and lands at (120, 55).
QPointF SpeedCurveEditor::centre(const SpeedPoint& p) const
{
    return {p.x * width(), y(base() * p.s, graphHeight)};
}

double SpeedCurveEditor::y(double speed, double height)
{
    // Raising the speed to minMul keeps log10 away from zero and holds slower speeds on the bottom
    // edge. With an axis from 0.05 to 20, speed 1 in a height of 110 gives 110 − 1.301 / 2.602 ×
    // 110 = 55, the middle.
    return height - (std::log10(std::max(speed, SpeedRamps::minMul)) - lo) / (hi - lo) * height;
}

double SpeedCurveEditor::s(double position, double height)
{
    // Undoes y(): position 0 gives the top speed, the full height gives the lowest, and on a 0.05
    // to 20 axis position 55 of 110 gives 10^0 = 1.
    return std::pow(10.0, (hi - lo) * (1 - position / height) + lo);
}

void SpeedCurveEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = graphHeight;
    QPainterPath frame;
    frame.addRoundedRect(box(), 6, 6);
    p.fillPath(frame, QColor(0, 0, 0, int(0.35 * 255)));

    const double one = y(1, h);
    QColor dashed = look_.muted;
    dashed.setAlphaF(0.6);
    QPen dash(dashed, 1);
    dash.setDashPattern({3, 3});
    p.setPen(dash);
    p.drawLine(QPointF(0, one), QPointF(w, one));

    auto label = [&p](const QString& text, QPointF at, double size, const QColor& colour) {
        p.setFont(TFonts::body(size));
        p.setPen(colour);
        const QRectF r(at.x() - 40, at.y() - 8, 80, 16);
        p.drawText(r, Qt::AlignCenter, text);
    };
    label(QStringLiteral("1\u00D7"), {w - 12, one - 8}, 8.5, look_.muted);
    QColor faint = look_.muted;
    // Scales the alpha the muted colour already has, where the dashed line above sets its alpha
    // outright.
    faint.setAlphaF(0.7 * faint.alphaF());
    label(QStringLiteral("faster"), {22, 9}, 8, faint);
    label(QStringLiteral("slower"), {22, h - 9}, 8, faint);

    const QList<SpeedPoint> pts = points();
    if (pts.isEmpty())
        return;
    QPainterPath curve;
    curve.moveTo(centre(pts.front()));
    for (qsizetype i = 1; i < pts.size(); ++i)
        curve.lineTo(centre(pts[i]));
    p.setPen(QPen(look_.accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(QPen(QColor(0, 0, 0, int(0.6 * 255)), 1));
    p.setBrush(look_.accent);
    for (const SpeedPoint& pt : pts)
        p.drawEllipse(centre(pt), dotSize / 2, dotSize / 2);
}

int SpeedCurveEditor::dotAt(QPointF at) const
{
    const QList<SpeedPoint> pts = points();
    // Searches backwards because later dots are painted over earlier ones: where two overlap, the
    // one on top is taken.
    for (qsizetype i = pts.size() - 1; i >= 0; --i) {
        const QPointF d = at - centre(pts[i]);
        if (std::hypot(d.x(), d.y()) <= dotSize / 2)
            return int(i);
    }
    return -1;
}

void SpeedCurveEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press beside the dots stores −1, which makes the moves that follow do nothing.
    pressed_ = dotAt(event->position());
    pressAt_ = event->position();
}

void SpeedCurveEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ < 0)
        return;
    const QPointF moved = event->position() - pressAt_;
    // The threshold counts only until live_ exists. A move of (6, 8) is exactly 10 points and
    // starts the drag; after that the dot follows even when the pointer comes back near the press.
    if (!live_ && std::hypot(moved.x(), moved.y()) < dragStart)
        return;
    dragTo(event->position());
}

void SpeedCurveEditor::dragTo(QPointF at)
{
    QList<SpeedPoint> pts = points();
    const int i = pressed_;
    if (i < 0 || i >= pts.size())
        return;
    const double w = std::max(width(), 1);
    const double h = graphHeight;
    // The first and last dots keep their x, so the ramp goes on covering the whole clip. An inner
    // dot stops at its neighbours, which keeps the order of the list and so the meaning of
    // pressed_.
    if (i != 0 && i != pts.size() - 1)
        pts[i].x = std::clamp(at.x() / w, pts[i - 1].x, pts[i + 1].x);
    double py = at.y();
    // std::clamp would let a NaN through, so it is turned into the top edge first.
    py = std::isnan(py) ? 0 : std::clamp(py, 0.0, h);
    // The pointer gives an effective speed, while a point stores a multiple of base(): at base 2,
    // the 1× line gives s = 0.5.
    pts[i].s = std::clamp(s(py, h) / base(), SpeedRamps::minMul, SpeedRamps::maxMul);
    live_ = pts;
    update();
}

void SpeedCurveEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = -1;
    if (!live_)
        return;
    // Copied out and live_ cleared before the model changes, so that a refresh caused by the
    // change finds dragging() false; SpeedSection::refresh() would otherwise keep the old
    // controls.
    const QList<SpeedPoint> committed = *live_;
    live_.reset();
    (void)setRamp(model_, clip_.id, committed);
}

void SpeedCurveEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !box().contains(event->position()))
        return;
    QList<SpeedPoint> pts = points();
    const double w = std::max(width(), 1);
    // The new point goes at the end of the list whatever its x; points() passes the stored ramp
    // through SpeedRamps::normalized() before it is drawn or edited.
    pts.append(SpeedPoint {event->position().x() / w, s(event->position().y(), graphHeight) / base()});
    // The release that ends the double-click, and any movement before it, must not drag a dot.
    pressed_ = -1;
    (void)setRamp(model_, clip_.id, pts);
}

void SpeedCurveEditor::contextMenuEvent(QContextMenuEvent* event)
{
    const int i = dotAt(event->pos());
    if (i < 0)
        return;
    QMenu menu(this);
    fillMenu(menu, i);
    menu.exec(event->globalPos());
}

void SpeedCurveEditor::fillMenu(QMenu& menu, int i)
{
    const QList<SpeedPoint> pts = points();
    if (i < 0 || i >= pts.size())
        return;
    // The action keeps its own copy of the points, so i still names the same dot if the clip
    // changes while the menu is open.
    if (i > 0 && i < pts.size() - 1)
        menu.addAction(QStringLiteral("Remove This Point"), this, [this, i, pts] {
            QList<SpeedPoint> rest = pts;
            rest.removeAt(i);
            (void)setRamp(model_, clip_.id, rest);
        });
    QAction* speed
        = menu.addAction(QStringLiteral("Speed here: %1\u00D7").arg(Clip::fmt(pts[i].s * clip_.speed)));
    speed->setEnabled(false);
}

} // namespace tx
