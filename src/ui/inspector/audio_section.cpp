/*
 * Presents the sound settings of one clip and writes changes back to the editor model. The rows'
 * callbacks pass a small edit to change(), which applies it to the clip by id, while normalizing,
 * separating and unlinking are operations of their own. refresh() is the way back: it takes the
 * clip's present state, decides which parts are visible and sets the controls. Gain, pan and fades
 * are stored as optionals, absent when neutral; the stored functions write that form and
 * value_or(0) reads it.
 */
#include "ui/inspector/audio_section.h"

#include "audio/loudness_normalizer.h"
#include "audio/loudness_target.h"
#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "ui/inspector/audio_fx_list.h"
#include "ui/inspector/audio_symbol.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/kit/group2.h"
#include "ui/kit/menu_title.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

QFrame* sectionDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QPushButton* smallButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFont(TFonts::body(10.5));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

bool onVideoTrack(const EditorModel& model, const QUuid& clipID)
{
    const std::optional<EditorModel::ClipLocation> at = model.locate(clipID);
    return at && model.project().tracks[at->track].kind == TrackKind::video;
}

} // namespace

bool AudioSection::shows(const Project& project, const Clip& clip)
{
    if (clip.kind != Clip::ClipKind::media)
        return false;
    // The media item may be missing from the project; the clip then shows no audio controls, just
    // as for an item without sound.
    const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
    return item && item->hasAudio;
}

double AudioSection::fadeLimit(double duration)
{
    // Half the duration keeps a full fade in and a full fade out from overlapping: 6 s allows 3 s
    // each, 30 s is cut from 15 to 10, and a negative duration gives 0.
    return std::min(0.5 * std::max(duration, 0.0), 10.0);
}

std::optional<double> AudioSection::storedGain(double dB)
{
    return std::abs(dB) < 0.05 ? std::nullopt : std::optional<double>(dB);
}

std::optional<double> AudioSection::storedPan(double pan)
{
    return std::abs(pan) < 0.01 ? std::nullopt : std::optional<double>(pan);
}

// No absolute value is taken here, so a negative length is stored as no fade, like 0.005.
std::optional<double> AudioSection::storedFade(double seconds)
{
    return seconds < 0.01 ? std::nullopt : std::optional<double>(seconds);
}

// The value callbacks capture the stored form by value, so the edit handed to the model carries
// its own data. group_ starts as null because its body is built from the widgets made here.
AudioSection::AudioSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clip_(clip)
    , group_(nullptr)
    , hint_(new QLabel(linkedHint))
    , controls_(new QWidget)
    , mute_(new QCheckBox(QStringLiteral("Mute this clip")))
    , volume_(new KeyedSlider(QStringLiteral("Volume"), clip.volume, 0, 2, model.keyTime(clip), look,
          [this](const Keyframed& v) { change([v](Clip& c) { c.volume = v; }); }))
    , gain_(new ValueRow(
          QStringLiteral("Gain"), clip.gainDB.value_or(0), -24, 24, look,
          [this](double v) { change([g = storedGain(v)](Clip& c) { c.gainDB = g; }); },
          QStringLiteral("%+.1f dB"), readoutWidth))
    , pan_(new ValueRow(
          QStringLiteral("Pan"), clip.pan.value_or(0), -1, 1, look,
          [this](double v) { change([p = storedPan(v)](Clip& c) { c.pan = p; }); }, QStringLiteral("%+.2f"),
          readoutWidth))
    , fadeIn_(new ValueRow(
          QStringLiteral("Fade in"), clip.fadeIn.value_or(0), 0, fadeLimit(clip.duration), look,
          [this](double v) { change([f = storedFade(v)](Clip& c) { c.fadeIn = f; }); },
          QStringLiteral("%.2f s"), readoutWidth))
    , fadeOut_(new ValueRow(
          QStringLiteral("Fade out"), clip.fadeOut.value_or(0), 0, fadeLimit(clip.duration), look,
          [this](double v) { change([f = storedFade(v)](Clip& c) { c.fadeOut = f; }); },
          QStringLiteral("%.2f s"), readoutWidth))
    , normalize_(new QToolButton)
    , effects_(new AudioFXList(model, clip.id, clip.audioFX.value_or(QList<AudioFX>()), look, false))
    , separate_(smallButton(QStringLiteral("Separate Sound to Its Own Track")))
    , unlink_(smallButton(menuText(QStringLiteral("Unlink Picture & Sound"))))
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::row);

    hint_->setFont(TFonts::body(11));
    hint_->setWordWrap(true);
    hint_->setTextFormat(Qt::PlainText);
    column->addWidget(hint_);

    auto* rows = new QVBoxLayout(controls_);
    rows->setContentsMargins(Margins::none);
    rows->setSpacing(Spacing::row);
    mute_->setFont(TFonts::body(11));
    mute_->setCursor(Qt::PointingHandCursor);
    rows->addWidget(mute_);
    rows->addWidget(volume_);
    rows->addWidget(gain_);
    rows->addWidget(pan_);
    rows->addWidget(fadeIn_);
    rows->addWidget(fadeOut_);

    normalize_->setText(QStringLiteral("Normalize loudness"));
    normalize_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    normalize_->setPopupMode(QToolButton::InstantPopup);
    normalize_->setFont(TFonts::body(10.5));
    normalize_->setCursor(Qt::PointingHandCursor);
    auto* targets = new QMenu(normalize_);
    // The clip id is read from clip_ when an entry is chosen, not when the menu is built.
    for (LoudnessTarget target : allLoudnessTargets())
        targets->addAction(
            menuText(rawValue(target)), this, [this, target] { normalize(model_, clip_.id, target); });
    normalize_->setMenu(targets);
    auto* menuRow = new QHBoxLayout;
    menuRow->setContentsMargins(Margins::none);
    menuRow->addWidget(normalize_);
    menuRow->addStretch(1);
    rows->addLayout(menuRow);
    rows->addWidget(sectionDivider());
    rows->addWidget(effects_);
    column->addWidget(controls_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(Margins::none);
    buttons->addWidget(separate_);
    buttons->addWidget(unlink_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // Must come before setLook() and refresh(), which use group_ without a null test.
    group_ = new Group2(QStringLiteral("Audio"), look, body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Margins::none);
    outer->addWidget(group_);

    // clicked answers the user only; setChecked() in refresh() does not emit it, so showing the
    // mute state does not write it back.
    connect(mute_, &QCheckBox::clicked, this, [this](bool on) { change([on](Clip& c) { c.muted = on; }); });
    connect(separate_, &QPushButton::clicked, this,
        [this] { showRefusal(model_, model_.detachAudio(clip_.id)); });
    connect(unlink_, &QPushButton::clicked, this, [this] { showRefusal(model_, model_.unlink(clip_.id)); });
    setLook(look);
    refresh(clip);
}

void AudioSection::setLook(const Look& look)
{
    group_->setLook(look);
    volume_->setLook(look);
    gain_->setLook(look);
    pan_->setLook(look);
    fadeIn_->setLook(look);
    fadeOut_->setLook(look);
    effects_->setLook(look);
    RowParts::setInk(hint_, look.muted);
    RowParts::setInk(mute_, look.text);
    normalize_->setIcon(audioSymbol(QStringLiteral("speaker.wave.2.bubble.left"), look.soft));
    separate_->setIcon(audioSymbol(QStringLiteral("rectangle.split.1x2"), look.soft));
    unlink_->setIcon(audioSymbol(QStringLiteral("link.badge.plus"), look.soft));
}

void AudioSection::refresh(const Clip& clip)
{
    clip_ = clip;
    const bool shown = shows(model_.project(), clip);
    group_->setVisible(shown);
    if (!shown)
        return;
    const bool video = onVideoTrack(model_, clip.id);
    // On a video track, a clip that is linked and muted shows the hint in place of the controls.
    // If it is linked but not muted, the controls stay.
    const bool linked = video && clip.linkID && clip.muted;
    hint_->setVisible(linked);
    controls_->setVisible(!linked);
    // Separate needs a clip without a link and Unlink one with it, so the two are never shown
    // together; Unlink does not depend on the kind of track.
    separate_->setVisible(video && !clip.linkID);
    unlink_->setVisible(bool(clip.linkID));
    {
        const QSignalBlocker block(mute_);
        mute_->setChecked(clip.muted);
    }
    volume_->setValue(clip.volume, model_.keyTime(clip));
    gain_->setValue(clip.gainDB.value_or(0));
    pan_->setValue(clip.pan.value_or(0));
    const double limit = fadeLimit(clip.duration);
    // The ranges go first so that the fades below are placed against this clip's limit. Trimming
    // from 30 s to 4 s, for instance, brings it from 10 s down to 2.
    fadeIn_->slider()->setRange(0, limit);
    fadeOut_->slider()->setRange(0, limit);
    fadeIn_->setValue(clip.fadeIn.value_or(0));
    fadeOut_->setValue(clip.fadeOut.value_or(0));
    // An absent chain is handed over as an empty one. The list keeps the owner id from its
    // construction, so refresh() expects the same clip in a newer state, not another clip.
    effects_->setList(clip.audioFX.value_or(QList<AudioFX>()));
}

// Edits the model's clip by id and leaves the copy in clip_ alone until refresh() brings the new
// state. The result of update() is discarded, where Separate and Unlink hand theirs to
// showRefusal().
void AudioSection::change(const std::function<void(Clip&)>& edit)
{
    (void)model_.update(clip_.id, edit);
}

} // namespace tx
