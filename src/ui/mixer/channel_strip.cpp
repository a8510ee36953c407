#include "ui/mixer/channel_strip.h"

#include "audio/meter_store.h"
#include "editor/editor_model.h"
#include "ui/inspector/audio_fx_list.h"
#include "ui/kit/knob.h"
#include "ui/kit/track_palette.h"
#include "ui/mixer/level_meter.h"
#include "ui/mixer/meter_ticker.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/toggle_key.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tx {

namespace {

void colour(QLabel* label, const QColor& c)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, c);
    label->setPalette(palette);
}

} // namespace

ChannelStrip::ChannelStrip(EditorModel& model, const Track& track, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , track_(track)
    , look_(look)
{
    const QUuid id = track.id;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    name_ = new QLabel;
    name_->setFont(TFonts::body(11, QFont::Black));
    name_->setFixedWidth(150);
    column->addWidget(name_, 0, Qt::AlignHCenter);
    bar_ = new QWidget;
    bar_->setFixedSize(150, 3);
    bar_->setAutoFillBackground(true);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    effects_ = new AudioFXList(model, id, track.audioFX.value_or(QList<AudioFX> {}), look, true);
    effects_->setFixedWidth(150);
    effects_->setMinimumHeight(60);
    column->addWidget(effects_, 0, Qt::AlignHCenter | Qt::AlignTop);
    pan_ = new Knob(MixerRules::panCaption(track.pan), track.pan.value_or(0), -1, 1, look);
    connect(pan_, &Knob::valueChanged, this, [&model, id](double v) {
        model.updateTrack(
            id, [v](Track& t) { t.pan = MixerRules::snappedPan(v); }, QStringLiteral("Adjust pan"));
    });
    column->addWidget(pan_, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    fader_ = new VerticalFader(track.volume, look);
    fader_->setFixedHeight(200);
    connect(fader_, &VerticalFader::valueChanged, this, [&model, id](double v) {
        model.updateTrack(
            id, [v](Track& t) { t.volume = v; }, QStringLiteral("Adjust volume"));
    });
    meter_
        = new LevelMeter([id] { return MeterStore::shared().read(id, MeterTicker::shared().tick()); }, look);
    meter_->setFixedHeight(200);
    row->addStretch(1);
    row->addWidget(fader_);
    row->addWidget(meter_);
    row->addStretch(1);
    column->addLayout(row);
    level_ = new QLabel;
    level_->setFont(TFonts::lcd(10));
    column->addWidget(level_, 0, Qt::AlignHCenter);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(6);
    mute_ = new ToggleKey(QStringLiteral("M"), Look::c(0xFF5A4A), {30, 22}, 11, look);
    mute_->setToolTip(QStringLiteral("Mute"));
    solo_ = new ToggleKey(QStringLiteral("S"), Look::c(0xFFD23A), {30, 22}, 11, look);
    solo_->setToolTip(QStringLiteral("Solo"));
    connect(mute_, &QAbstractButton::clicked, this, [&model, id] {
        model.updateTrack(
            id, [](Track& t) { t.muted = !t.muted; }, QStringLiteral("Change track"));
    });
    connect(solo_, &QAbstractButton::clicked, this, [&model, id] {
        model.updateTrack(
            id, [](Track& t) { t.solo = !t.solo; }, QStringLiteral("Change track"));
    });
    keys->addStretch(1);
    keys->addWidget(mute_);
    keys->addWidget(solo_);
    keys->addStretch(1);
    column->addLayout(keys);
    column->addStretch(1);
    refresh(track);
}

void ChannelStrip::setLook(const Look& look)
{
    look_ = look;
    refresh(track_);
}

void ChannelStrip::refresh(const Track& track)
{
    track_ = track;
    name_->setText(track.name);
    colour(name_, look_.text);
    QPalette palette = bar_->palette();
    palette.setColor(QPalette::Window, TrackPalette::color(track, look_));
    bar_->setPalette(palette);
    effects_->setList(track.audioFX.value_or(QList<AudioFX> {}));
    pan_->setValue(track.pan.value_or(0));
    pan_->setLabel(MixerRules::panCaption(track.pan));
    fader_->setValue(track.volume);
    level_->setText(MixerRules::dbText(track.volume));
    colour(level_, look_.lcd);
    mute_->setOn(track.muted);
    solo_->setOn(track.solo);
    update();
}

void ChannelStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor well = look_.well;
    well.setAlphaF(0.85f);
    p.fillPath(path, well);
    p.setPen(QPen(look_.line, 1));
    p.drawPath(path);
}

} // namespace tx
