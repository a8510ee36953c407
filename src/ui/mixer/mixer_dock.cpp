/*
 * Builds the docked mixer: a header row, then a scrolling row of compact channel strips ending in
 * the master strip. Each document change runs MixerDock::refresh, which has followChannels match
 * the strips to the project's channels and then refreshes the master. Every channel strip keeps a
 * copy of its track, so a new look can be applied without asking the model again. Edits travel the
 * other way, from the controls and the insert menu into the model. Look changes pass from the dock
 * down through the strips to their controls.
 */
#include "ui/mixer/mixer_dock.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "editor/editor_model.h"
#include "ui/inspector/audio_catalogue_menu.h"
#include "ui/inspector/audio_symbol.h"
#include "ui/kit/key_names.h"
#include "ui/kit/knob.h"
#include "ui/kit/label2.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/menu_title.h"
#include "ui/kit/row_parts.h"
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
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tx {

namespace {

// The name, colour bar and insert button are all fixed to this width. With the 5 point margins on
// both sides a channel strip is at least 128 wide.
constexpr int stripWidth = 118; // points
constexpr int masterWidth = 80; // points
// Shared by the faders and meters of both strip kinds, so a level sits at the same height in each.
constexpr int controlsHeight = 86; // points
// These three shares, from 0 to 1, are the layers MiniInserts::ground stacks to find the colour
// behind the caption.
constexpr double insertsShade = 0.35; // the insert button's black
constexpr double stripWell = 0.85; // the strip's well over the dock
constexpr double dockWell = 0.55; // the dock's well over the timeline's panel

// Keeps the order of the chain and gives an empty list for a track that has no effects stored.
// Bypassed effects are included.
QStringList names(const Track& track, const AudioCatalog& catalog)
{
    QStringList list;
    for (const AudioFX& fx : track.audioFX.value_or(QList<AudioFX> {}))
        list << displayName(fx, catalog);
    return list;
}

// A section caption in a menu: a disabled entry drawn as a heading.
void section(QMenu* menu, const QString& title)
{
    menu->addSection(menuText(title));
}

} // namespace

// ---- MiniInserts

MiniInserts::MiniInserts(EditorModel& model, const Track& track, const Look& look, QWidget* parent)
    : QToolButton(parent)
    , model_(model)
    , track_(track)
    , look_(look)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setFont(TFonts::body(9.5, QFont::Bold));
    setFixedSize(stripWidth, 18);
    // The style sheet takes alpha as a whole number up to 255, so 0.35 becomes 89 (89.25 rounded).
    // Using insertsShade here keeps the painted button in step with ground().
    setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"
                       "QToolButton { padding: 0 4px; border-radius: 4px; background: rgba(0,0,0,%1); }")
            .arg(qRound(insertsShade * 255)));
    auto* menu = new QMenu(this);
    // Filled each time it is about to open, so the entries show the chain as of the last refresh
    // and not as it was when the button was made.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fill(menu); });
    setMenu(menu);
    refresh(track);
}

void MiniInserts::setLook(const Look& look)
{
    look_ = look;
    refresh(track_);
}

// Gives the full text; refresh cuts it to the width of the button.
QString MiniInserts::caption(const Track& track, const AudioCatalog& catalog)
{
    const QStringList list = names(track, catalog);
    return list.isEmpty() ? QStringLiteral("INSERTS") : list.join(QStringLiteral(" · "));
}

// Works out the colour behind the caption by laying the translucent layers over each other from
// back to front: panel, dock, strip, button. The paintEvent methods of MixerDock and
// MiniChannelStrip write their shares, 0.55 and 0.85, as plain numbers. Change those together with
// dockWell and stripWell, or the ink is chosen against a colour that is not on screen.
QColor MiniInserts::ground(const Look& look)
{
    const QColor face = over(StripParts::withAlpha(look.panelBottom, 0.5), look.panelTop);
    const QColor dock = over(StripParts::withAlpha(look.well, dockWell), face);
    const QColor strip = over(StripParts::withAlpha(look.well, stripWell), dock);
    return over(QColor::fromRgbF(0, 0, 0, float(insertsShade)), strip);
}

// The accent marks a track with effects, the muted colour one without; either is then adjusted for
// reading on the button's ground.
QColor MiniInserts::ink(const Look& look, bool hasEffects)
{
    return legibleOn(hasEffects ? look.accent2 : look.muted, ground(look));
}

// Keeps its own copy of the track because fill and setLook run later, without being handed one.
void MiniInserts::refresh(const Track& track)
{
    track_ = track;
    const AudioCatalog& catalog = audioEffects(model_).catalog();
    const QStringList list = names(track, catalog);
    const QColor ink = MiniInserts::ink(look_, !list.isEmpty());
    setIcon(
        audioSymbol(list.isEmpty() ? QStringLiteral("plus.circle") : QStringLiteral("dial.medium"), ink, 9));
    RowParts::setInk(this, ink);
    // Cut at the end when too long for the strip.
    setText(fontMetrics().elidedText(
        caption(track, catalog), Qt::ElideRight, stripWidth - 8 - iconSize().width()));
    // Lists every insert in full, since the caption may have been cut.
    setToolTip(list.isEmpty() ? QStringLiteral("Add insert effects to ") + track.name
                + QStringLiteral(": Tavrix's own or Harmonvale's")
                              : QStringLiteral("Insert effects on ") + track.name
                + QStringLiteral(", top to bottom: ") + list.join(QStringLiteral(", ")));
}

// Rebuilds the whole menu from the stored track. The actions capture the track and effect ids by
// value and look the effect up again when chosen, so they don't depend on the local chain, which
// is gone by then.
void MiniInserts::fill(QMenu* menu)
{
    menu->clear();
    EditorModel& model = model_;
    const QUuid owner = track_.id;
    const QList<AudioFX> chain = track_.audioFX.value_or(QList<AudioFX> {});
    if (!chain.isEmpty()) {
        section(menu, QStringLiteral("Inserts on ") + track_.name);
        for (const AudioFX& fx : chain) {
            const QUuid id = fx.id;
            QMenu* sub = menu->addMenu(menuText(displayName(fx, audioEffects(model).catalog())
                + (fx.enabled ? QString() : QStringLiteral(" (bypassed)"))));
            // The hook is looked up at the click and may be unset, in which case the entry does
            // nothing.
            sub->addAction(QStringLiteral("Open Controls…"), menu, [&model, owner, id] {
                if (const AudioEditHooks& hooks = audioEditHooks(model); hooks.openAudioFXPanel)
                    hooks.openAudioFXPanel(owner, id);
            });
            // The wording follows the state when the menu opened, but the action flips whatever
            // state the effect has when it is chosen.
            sub->addAction(
                fx.enabled ? QStringLiteral("Bypass") : QStringLiteral("Turn On"), menu, [&model, owner, id] {
                    changeAudioFX(model, owner, id, [](AudioFX& f) { f.enabled = !f.enabled; });
                });
            // The last argument is the step along the chain: -1 towards the top, 1 towards the
            // bottom. The first insert offers Move Up and the last Move Down as well, so
            // moveAudioFX also receives steps past the ends.
            sub->addAction(
                QStringLiteral("Move Up"), menu, [&model, owner, id] { moveAudioFX(model, owner, id, -1); });
            sub->addAction(
                QStringLiteral("Move Down"), menu, [&model, owner, id] { moveAudioFX(model, owner, id, 1); });
            sub->addAction(
                QStringLiteral("Remove"), menu, [&model, owner, id] { removeAudioFX(model, owner, id); });
        }
    }
    // The two sections for adding effects are shown for an empty chain too.
    section(menu, QStringLiteral("Add a Tavrix effect"));
    for (AudioFXKind kind : allAudioFXKinds())
        menu->addAction(
            menuText(name(kind)), menu, [&model, owner, kind] { addAudioFX(model, kind, {}, owner); });
    section(menu, QStringLiteral("Add a Harmonvale effect"));
    AudioCatalogueMenu::addCatalogue(menu, model, owner);
}

// ---- MiniChannelStrip

MiniChannelStrip::MiniChannelStrip(EditorModel& model, const Track& track, const Look& look, QWidget* parent)
    : ChannelStripBase(model, track, look, parent)
{
    // The keys and the meter are tied to the track by id, while the fader, pan knob and insert
    // button start from the track itself.
    const QUuid id = track.id;
    setAccessibleName(track.name + QStringLiteral(" channel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(Spacing::snug);
    name_ = new QLabel;
    name_->setFont(TFonts::body(10, QFont::Black));
    name_->setFixedWidth(stripWidth);
    column->addWidget(name_, 0, Qt::AlignHCenter);
    bar_ = StripParts::colourBar({stripWidth, 2});
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    inserts_ = new MiniInserts(model, track, look);
    column->addWidget(inserts_, 0, Qt::AlignHCenter);

    // Pan sits above the mute and solo keys on the left, with fader and meter to the right. Both
    // are aligned to the top and made with the same height, so their scales run side by side.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(Spacing::tight);
    auto* left = new QVBoxLayout;
    left->setSpacing(Spacing::tight);
    pan_ = StripParts::panKnob(model, track, look);
    left->addWidget(pan_, 0, Qt::AlignHCenter);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(Spacing::snug);
    mute_ = StripParts::muteKey(model, id, {28, 18}, 10, look);
    mute_->setAccessibleName(QStringLiteral("Mute"));
    solo_ = StripParts::soloKey(model, id, {28, 18}, 10, look);
    solo_->setAccessibleName(QStringLiteral("Solo"));
    keys->addWidget(mute_);
    keys->addWidget(solo_);
    left->addLayout(keys);
    left->addStretch(1);
    controls->addLayout(left);
    fader_ = StripParts::trackFader(model, track, look, controlsHeight);
    controls->addWidget(fader_, 0, Qt::AlignTop);
    meter_ = StripParts::trackMeter(id, look, controlsHeight);
    controls->addWidget(meter_, 0, Qt::AlignTop);
    column->addLayout(controls);
    level_ = new QLabel;
    StripParts::typedLevel(fader_, level_);
    level_->setFont(TFonts::lcd(9.5));
    column->addWidget(level_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Comes last because it writes to every control made above; it also supplies the name, colours
    // and level text.
    refresh(track);
}

// The controls take the look themselves; the labels, colour bar and meter ground get theirs from
// the closing refresh, which reads look_, so look_ is set first.
void MiniChannelStrip::setLook(const Look& look)
{
    look_ = look;
    inserts_->setLook(look);
    pan_->setLook(look);
    fader_->setLook(look);
    meter_->setLook(look);
    mute_->setLook(look);
    solo_->setLook(look);
    refresh(track_);
}

// Brings the whole strip in line with the given track. It runs on construction and on a new look,
// so anything that depends on either the track or the look belongs here.
void MiniChannelStrip::refresh(const Track& track)
{
    track_ = track;
    setAccessibleName(track.name + QStringLiteral(" channel"));
    RowParts::setText(name_, track.name);
    RowParts::setInk(name_, look_.text);
    StripParts::setBarColour(bar_, TrackPalette::color(track, look_));
    inserts_->refresh(track);
    StripParts::showTrack(track, pan_, fader_, mute_, solo_);
    RowParts::setText(level_, MixerRules::dbText(track.volume));
    RowParts::setInk(level_, look_.lcd);
    mute_->setToolTip(QStringLiteral("Mute ") + track.name);
    solo_->setToolTip(QStringLiteral("Solo ") + track.name);
    // The meter is opaque and its own setLook leaves this colour alone, so the strip has to hand
    // it over again.
    meter_->setBackground(look_.well);
}

// The 0.85 has to match stripWell, which MiniInserts::ground uses for this same layer.
void MiniChannelStrip::paintEvent(QPaintEvent*)
{
    StripParts::paintPanel(this, 7, StripParts::withAlpha(look_.well, 0.85), look_.line);
}

// ---- MiniMasterStrip

MiniMasterStrip::MiniMasterStrip(EditorModel& model, const Look& look, QWidget* parent)
    : MasterStripBase(model, look, parent)
{
    setAccessibleName(QStringLiteral("Master channel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(Spacing::tight);
    auto* title = new QLabel(QStringLiteral("MASTER"));
    title->setFont(TFonts::body(10, QFont::Black));
    title->setFixedWidth(masterWidth);
    RowParts::setInk(title, look.accent);
    column->addWidget(title, 0, Qt::AlignHCenter);
    QWidget* bar = StripParts::colourBar({masterWidth, 2});
    StripParts::setBarColour(bar, look.accent);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    fader_ = StripParts::masterFader(model, look, controlsHeight);
    meter_ = StripParts::masterMeter(look, controlsHeight);
    // Fills the meter's corners outside its rounded frame with the strip's well colour.
    meter_->setBackground(look.well);
    column->addLayout(StripParts::faderRow(fader_, meter_, 6));
    level_ = new QLabel;
    StripParts::typedLevel(fader_, level_);
    level_->setFont(TFonts::lcd(9.5));
    RowParts::setInk(level_, look.lcd);
    column->addWidget(level_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Needs the readout created above, and gives it its first text.
    refresh();
}

void MiniMasterStrip::setLook(const Look& look)
{
    look_ = look;
    fader_->setLook(look);
    meter_->setLook(look);
    update();
}

// Also called by followChannels after the channel strips are matched, so the readout follows every
// document change.
void MiniMasterStrip::refresh()
{
    RowParts::setText(level_, MixerRules::dbText(showMaster()));
}

void MiniMasterStrip::paintEvent(QPaintEvent*)
{
    StripParts::paintPanel(
        this, 7, StripParts::withAlpha(look_.well, 0.95), StripParts::withAlpha(look_.accent, 0.6));
}

// ---- MixerDock

MixerDock::MixerDock(EditorModel& model, const Look& look, std::function<void()> popOut,
    std::function<void()> hide, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
{
    // Together with the equal minimum set further down, this pins the dock to one height whatever
    // its contents ask for.
    setMaximumHeight(dockHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(Spacing::tight);
    auto* header = new QHBoxLayout;
    header->setSpacing(Spacing::group);
    // Must run before the loop below, which places the separate_ and normalize_ buttons that
    // makeHeader creates without adding them to the row.
    makeHeader(header, model, look);
    popOut_ = new QPushButton(audioSymbol(QStringLiteral("rectangle.portrait.and.arrow.right"), look.soft),
        QStringLiteral("Pop Out"));
    // The shortcut is only named in the tip; this constructor does not bind it.
    popOut_->setToolTip(
        KeyNames::tip(QStringLiteral("Open the full mixer with track effects in its own window"),
            QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_M)));
    hide_ = new QPushButton(audioSymbol(QStringLiteral("chevron.down"), look.soft), QString());
    hide_->setAccessibleName(QStringLiteral("Hide the mixer"));
    hide_->setToolTip(QStringLiteral("Hide the mixer (the MIXER key brings it back)"));
    for (QWidget* w : std::initializer_list<QWidget*> {separate_, normalize_, popOut_, hide_}) {
        w->setFont(TFonts::body(10.5));
        header->addWidget(w);
    }
    // The callback is moved into the connection and may be empty, so it is tested before the call.
    connect(popOut_, &QPushButton::clicked, this, [popOut = std::move(popOut)] {
        if (popOut)
            popOut();
    });
    connect(hide_, &QPushButton::clicked, this, [hide = std::move(hide)] {
        if (hide)
            hide();
    });
    column->addLayout(header);

    const StripParts::StripRow strips = StripParts::stripRow(4, 6);
    // At a larger interface scale the strips may outgrow the dock: they scroll up and down then.
    strips.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row and the master strip must both be set before the first refresh: followChannels puts
    // channel strips into row_ and calls master_ without a null check.
    row_ = strips.row;
    column->addWidget(strips.scroll, 1);
    setMinimumHeight(dockHeight);
    master_ = new MiniMasterStrip(model, look);
    row_->addWidget(master_, 0, Qt::AlignTop);
    // Connected to every document change, not just to changes in the tracks, so refresh should
    // stay cheap when the channels are the same.
    connect(&model, &EditorModel::documentChanged, this, &MixerDock::refresh);
    refresh();
}

// The width comes from the contents, the height is the constant that also bounds the dock.
QSize MixerDock::sizeHint() const
{
    return {QWidget::sizeHint().width(), dockHeight};
}

// Sets look_ first, since strips made by a later refresh are built with it. The const view of the
// list avoids copying it while looping.
void MixerDock::setLook(const Look& look)
{
    look_ = look;
    header_->setLook(look);
    for (MiniChannelStrip* s : std::as_const(strips_))
        s->setLook(look);
    master_->setLook(look);
    update();
}

// The function passed in makes a strip for a channel that needs one, using the dock's current
// look.
void MixerDock::refresh()
{
    followChannels(
        model_.project(), [this](const Track& track) { return new MiniChannelStrip(model_, track, look_); });
}

// The 0.55 has to match dockWell, for the same reason as in the channel strip.
void MixerDock::paintEvent(QPaintEvent*)
{
    StripParts::paintPanel(this, 8, StripParts::withAlpha(look_.well, 0.55), look_.line);
}

} // namespace tx
