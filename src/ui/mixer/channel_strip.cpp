/*
 * Lays out a track's controls in one column and fills them from a Track value. The constructor
 * builds the widgets and ends in refresh(), which is also the way later track changes get in. A
 * change of look replays the last track through the same method, so text and colours are set in
 * one place. The panel behind the controls is painted from the current look.
 */
#include "ui/mixer/channel_strip.h"

#include "ui/inspector/audio_fx_list.h"
#include "ui/kit/knob.h"
#include "ui/kit/track_palette.h"
#include "ui/mixer/level_meter.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/strip_parts.h"
#include "ui/mixer/toggle_key.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tx {

namespace {

// A label hands out its palette as a constant reference, so the change is made on a copy and set
// back. Just the text role changes; the others stay as they were.
void colour(QLabel* label, const QColor& c)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, c);
    label->setPalette(palette);
}

} // namespace

ChannelStrip::ChannelStrip(EditorDocument& model, const Track& track, const Look& look, QWidget* parent)
    : ChannelStripBase(model, track, look, parent)
{
    const QUuid id = track.id;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(Spacing::row);
    name_ = new QLabel;
    name_->setFont(TFonts::body(11, QFont::Black));
    // A fixed width, so a long name is cut off instead of widening the strip.
    name_->setFixedWidth(150);
    column->addWidget(name_, 0, Qt::AlignHCenter);
    bar_ = StripParts::colourBar({150, 3});
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    // A track without a stored effect list gets an empty one, here and in refresh().
    effects_ = new AudioFXList(model, id, track.audioFX.value_or(QList<AudioFX> {}), look, true);
    effects_->setFixedWidth(150);
    effects_->setMinimumHeight(60);
    column->addWidget(effects_, 0, Qt::AlignHCenter | Qt::AlignTop);
    pan_ = StripParts::panKnob(model, track, look);
    column->addWidget(pan_, 0, Qt::AlignHCenter);
    fader_ = StripParts::trackFader(model, track, look, 200);
    meter_ = StripParts::trackMeter(id, look, 200);
    column->addLayout(StripParts::faderRow(fader_, meter_, 10));
    level_ = new QLabel;
    // Ties the label to the fader, so both must exist by this point.
    StripParts::typedLevel(fader_, level_);
    level_->setFont(TFonts::lcd(10));
    column->addWidget(level_, 0, Qt::AlignHCenter);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(Spacing::row);
    mute_ = StripParts::muteKey(model, id, {30, 22}, 11, look);
    mute_->setToolTip(QStringLiteral("Mute"));
    solo_ = StripParts::soloKey(model, id, {30, 22}, 11, look);
    solo_->setToolTip(QStringLiteral("Solo"));
    keys->addStretch(1);
    keys->addWidget(mute_);
    keys->addWidget(solo_);
    keys->addStretch(1);
    column->addLayout(keys);
    // Takes up spare height at the bottom, which keeps the controls together at the top.
    column->addStretch(1);
    // Must come last, as it writes to the widgets made above. Called from a constructor, it runs
    // this class's refresh() even if a subclass overrides it.
    refresh(track);
}

void ChannelStrip::setLook(const Look& look)
{
    look_ = look;
    // This passes track_ by reference to a method that assigns to track_, so Track has to tolerate
    // being assigned to itself.
    refresh(track_);
}

void ChannelStrip::refresh(const Track& track)
{
    // Kept for setLook(), which has no track of its own to show.
    track_ = track;
    name_->setText(track.name);
    colour(name_, look_.text);
    // The colour depends on the track and the look together, so it is worked out again whenever
    // either changes.
    StripParts::setBarColour(bar_, TrackPalette::color(track, look_));
    effects_->setList(track.audioFX.value_or(QList<AudioFX> {}));
    StripParts::showTrack(track, pan_, fader_, mute_, solo_);
    level_->setText(MixerRules::dbText(track.volume));
    colour(level_, look_.lcd);
    // The panel takes its colours from look_ when it paints, so a new look needs this repaint.
    update();
}

void ChannelStrip::paintEvent(QPaintEvent*)
{
    StripParts::paintPanel(this, 8, StripParts::withAlpha(look_.well, 0.85), look_.line);
}

} // namespace tx
