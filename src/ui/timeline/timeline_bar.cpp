/*
 * Builds the row of zoom, scroll and height controls and keeps the sliders and the model's
 * viewport in step both ways. A slider move writes to the viewport; its changed signal, like a new
 * scroll limit from the owner, runs sync(), which sets the sliders from the model. The syncing_
 * flag, raised during sync(), stops those settings from being written back.
 */
#include "ui/timeline/timeline_bar.h"

#include "editor/editor_model.h"
#include "editor/viewport.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/key.h"
#include "ui/theme/spacing.h"

#include <QHBoxLayout>
#include <QSlider>
#include <cmath>

namespace tx {

namespace {

// Zoom runs on a logarithmic scale, so equal slider steps multiply pps by equal factors: between 2
// and 600, the midpoint is √1200, about 34.6.
const double lnMin = std::log(Viewport::minPps);
const double lnMax = std::log(Viewport::maxPps);
constexpr double minScale = 0.6;
constexpr double maxScale = 2.2;

// A width of 0 leaves the slider free to stretch, as the scroll slider does.
QSlider* slider(QWidget* parent, int width)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    if (width > 0)
        s->setFixedWidth(width);
    return s;
}

} // namespace

TimelineBar::TimelineBar(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , zoom_(slider(this, 130))
    , scroll_(slider(this, 0))
    , height_(slider(this, 90))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margins::belowBar);
    row->setSpacing(Spacing::group);
    const auto icon = [&](const QString& name, const QString& help) {
        auto* b = new IconButton(name, 14, look_.muted, this);
        b->setToolTip(help);
        // Disabled because the icon only labels the slider beside it; it has no click handler.
        b->setEnabled(false);
        row->addWidget(b);
    };
    const QString zoomHelp = QStringLiteral("Zoom the timeline (or Ctrl + scroll, or pinch)");
    icon(QStringLiteral("minus.magnifyingglass"), zoomHelp);
    zoom_->setRange(0, sliderSteps);
    zoom_->setToolTip(zoomHelp);
    row->addWidget(zoom_);
    icon(QStringLiteral("plus.magnifyingglass"), zoomHelp);
    auto* fit = new Key(QStringLiteral("Fit"), look_, QStringLiteral("arrow.left.and.right"));
    fit->setToolTip(QStringLiteral("Fit the whole project in view"));
    connect(fit, &Key::clicked, this, [this] { model_.viewport().fitProject(); });
    row->addWidget(fit);
    icon(QStringLiteral("arrow.left.and.right.square"),
        QStringLiteral("Scroll the timeline (or scroll sideways with the trackpad / Shift + mouse wheel)"));
    row->addWidget(scroll_, 1);
    icon(QStringLiteral("arrow.up.and.down.square"), QStringLiteral("Track height"));
    height_->setRange(0, sliderSteps);
    height_->setToolTip(QStringLiteral("Track height"));
    row->addWidget(height_);
    auto* previous = new Key(QString(), look_, QStringLiteral("arrow.left.to.line"));
    previous->setToolTip(QStringLiteral("Previous edit point (↑)"));
    connect(previous, &Key::clicked, this, [this] { model_.goToPreviousEdit(); });
    auto* next = new Key(QString(), look_, QStringLiteral("arrow.right.to.line"));
    next->setToolTip(QStringLiteral("Next edit point (↓)"));
    connect(next, &Key::clicked, this, [this] { model_.goToNextEdit(); });
    row->addWidget(previous);
    row->addWidget(next);
    // Kept so that setLook() can restyle them.
    keys_ = {fit, previous, next};

    connect(zoom_, &QSlider::valueChanged, this, [this](int v) {
        if (syncing_)
            return;
        // lnMin is a double, so the product with v is too, and the division by the int sliderSteps
        // keeps its fraction.
        const double pps = std::exp(lnMin + (lnMax - lnMin) * v / sliderSteps);
        // The viewport takes a factor, not a target: going from 50 to 100 pps passes 2.
        model_.viewport().zoom(pps / model_.viewport().pps()); // anchored on the playhead
    });
    connect(scroll_, &QSlider::valueChanged, this, [this](int v) {
        if (!syncing_)
            model_.viewport().setScrollX(v);
    });
    connect(height_, &QSlider::valueChanged, this, [this](int v) {
        if (!syncing_)
            model_.viewport().setTrackScale(minScale + (maxScale - minScale) * v / sliderSteps);
    });
    connect(&model_.viewport(), &Viewport::changed, this, &TimelineBar::sync);
    // Runs after the ranges are set, since a slider clamps its value to its range.
    sync();
}

void TimelineBar::setLook(const Look& look)
{
    look_ = look;
    for (Key* k : keys_)
        k->setLook(look);
}

void TimelineBar::setMaxScroll(double maxScroll)
{
    maxScroll_ = maxScroll;
    sync();
}

void TimelineBar::sync()
{
    // Without this, setRange() and setValue() would emit valueChanged and write rounded slider
    // positions into the model.
    syncing_ = true;
    zoom_->setValue(
        int(std::lround((std::log(model_.viewport().pps()) - lnMin) / (lnMax - lnMin) * sliderSteps)));
    // The range comes before the value, which would otherwise be clamped to the old limit.
    scroll_->setRange(0, int(std::ceil(std::max(maxScroll_, 1.0))));
    scroll_->setValue(int(std::lround(std::min(maxScroll_, model_.viewport().scrollX()))));
    scroll_->setEnabled(maxScroll_ >= 1);
    // Inverse of the handler's mapping: scale 1.0 gives 0.4 / 1.6 · 1000 = 250.
    height_->setValue(
        int(std::lround((model_.viewport().trackScale() - minScale) / (maxScale - minScale) * sliderSteps)));
    syncing_ = false;
}

} // namespace tx
