/*
 * Makes the controls that the strips of both mixers are built from and wires them to the model. A
 * control's signal edits the track by its id through updateTrack(), and showTrack() puts stored
 * values back on the controls. The meters instead pull their levels, each through a function that
 * reads the shared store. The makers capture the model by reference, so it must outlive the
 * controls, and the caller places the returned widgets in a layout.
 */
#include "ui/mixer/strip_parts.h"

#include "audio/decibels.h"
#include "audio/meter_store.h"
#include "editor/editor_document.h"
#include "ui/kit/knob.h"
#include "ui/mixer/level_meter.h"
#include "ui/mixer/master_strip.h"
#include "ui/mixer/meter_ticker.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/toggle_key.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/theme/look.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace tx::StripParts {

namespace {

// The strips stand side by side: a plain mouse wheel, which turns up and down, moves them sideways
// while there are more than the row shows (their height, at a large interface scale, scrolls with
// the scroll bar).
class StripScroll : public QScrollArea {
protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint d = event->angleDelta();
        // A maximum above 0 means the row is wider than the view. A turn of (0, 120) then goes to
        // the horizontal bar, while (120, 0) takes the usual path below.
        if (horizontalScrollBar()->maximum() > 0 && std::abs(d.y()) > std::abs(d.x())) {
            QCoreApplication::sendEvent(horizontalScrollBar(), event);
            return;
        }
        QScrollArea::wheelEvent(event);
    }
};

} // namespace

Knob* panKnob(EditorDocument& model, const Track& track, const Look& look)
{
    auto* knob = new Knob(MixerRules::panCaption(track.pan), track.pan.value_or(0), -1, 1, look);
    // The id is copied because the track reference may not outlive this call, while the knob does.
    const QUuid id = track.id;
    // With the knob as context, the connection ends when the knob is deleted.
    QObject::connect(knob, &Knob::valueChanged, knob, [&model, id](double v) {
        (void)model.updateTrack(
            id, [v](Track& t) { t.pan = MixerRules::snappedPan(v); }, QStringLiteral("Adjust pan"));
    });
    return knob;
}

VerticalFader* trackFader(EditorDocument& model, const Track& track, const Look& look, int height)
{
    auto* fader = new VerticalFader(track.volume, look);
    fader->setFixedHeight(height);
    const QUuid id = track.id;
    QObject::connect(fader, &VerticalFader::valueChanged, fader, [&model, id](double v) {
        (void)model.updateTrack(
            id, [v](Track& t) { t.volume = v; }, QStringLiteral("Adjust volume"));
    });
    return fader;
}

VerticalFader* masterFader(EditorDocument& model, const Look& look, int height)
{
    auto* fader = new VerticalFader(model.project().masterVolume.value_or(1), look);
    fader->setFixedHeight(height);
    QObject::connect(
        fader, &VerticalFader::valueChanged, fader, [&model](double v) { setMasterVolume(model, v); });
    return fader;
}

ToggleKey* muteKey(EditorDocument& model, const QUuid& track, QSize size, double fontSize, const Look& look)
{
    auto* key = new ToggleKey(QStringLiteral("M"), Look::c(0xFF5A4A), size, fontSize, look);
    // The click inverts the flag in the model, not the key's own state; showTrack() sets the key
    // from the stored flag.
    QObject::connect(key, &QAbstractButton::clicked, key, [&model, track] {
        (void)model.updateTrack(
            track, [](Track& t) { t.muted = !t.muted; }, QStringLiteral("Change track"));
    });
    return key;
}

ToggleKey* soloKey(EditorDocument& model, const QUuid& track, QSize size, double fontSize, const Look& look)
{
    auto* key = new ToggleKey(QStringLiteral("S"), Look::c(0xFFD23A), size, fontSize, look);
    QObject::connect(key, &QAbstractButton::clicked, key, [&model, track] {
        (void)model.updateTrack(
            track, [](Track& t) { t.solo = !t.solo; }, QStringLiteral("Change track"));
    });
    return key;
}

LevelMeter* trackMeter(const QUuid& track, const Look& look, int height)
{
    // The tick is asked for at each reading, not once when the meter is made.
    auto* meter = new LevelMeter(
        [track] { return MeterStore::shared().read(track, MeterTicker::shared().tick()); }, look);
    meter->setFixedHeight(height);
    return meter;
}

LevelMeter* masterMeter(const Look& look, int height)
{
    auto* meter
        = new LevelMeter([] { return MeterStore::shared().readMaster(MeterTicker::shared().tick()); }, look);
    meter->setFixedHeight(height);
    return meter;
}

void typedLevel(VerticalFader* fader, QWidget* readout)
{
    static constexpr double floorDB = -80; // what the read-out shows for silence
    ValueControl::Scale scale;
    // Gain to decibels for display: 0.5 gives about -6, and silence stops at -80 rather than
    // falling to minus infinity.
    scale.valueAt = [](double gain) { return std::max(gainToDB(float(std::max(gain, 0.0))), floorDB); };
    // The way back: -6 gives about 0.5, and -80 gives exactly 0, where the plain conversion would
    // leave 0.0001.
    scale.positionOf = [](double dB) { return dB <= floorDB ? 0.0 : double(dbToGain(dB)); };
    scale.units = {ValueControl::Unit {{QStringLiteral("dB")}, 1}};
    scale.unitFor = [](double) { return -1; }; // the fader is narrow: the number alone
    fader->setScale(std::move(scale));
    fader->typeFrom(readout);
}

QHBoxLayout* faderRow(VerticalFader* fader, LevelMeter* meter, int spacing)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addStretch(1);
    row->addWidget(fader);
    row->addWidget(meter);
    row->addStretch(1);
    return row;
}

QWidget* colourBar(QSize size)
{
    auto* bar = new QWidget;
    bar->setFixedSize(size);
    bar->setAutoFillBackground(true);
    return bar;
}

void setBarColour(QWidget* bar, const QColor& colour)
{
    // The bar is filled from its palette's Window colour, since colourBar() turned on
    // autoFillBackground; palette() is read-only, so a copy is changed and set again.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colour);
    bar->setPalette(palette);
}

StripRow stripRow(int bottomMargin, int spacing)
{
    auto* scroll = new StripScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, bottomMargin);
    row->setSpacing(spacing);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the content widget; the caller must place the scroll area
    // itself.
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    return {scroll, row};
}

void showTrack(const Track& track, Knob* pan, VerticalFader* fader, ToggleKey* mute, ToggleKey* solo)
{
    // An absent pan reads as the centre, so a move to 0.015, which snappedPan() stores as none,
    // comes back as 0 with "PAN +0".
    pan->setValue(track.pan.value_or(0));
    pan->setLabel(MixerRules::panCaption(track.pan));
    fader->setValue(track.volume);
    mute->setOn(track.muted);
    solo->setOn(track.solo);
}

void paintPanel(QWidget* widget, double radius, const QColor& fill, const QColor& outline)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-point inset keeps the one-point outline inside the widget: at 100 wide the path
    // runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, fill);
    p.setPen(QPen(outline, 1));
    p.drawPath(path);
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace tx::StripParts
