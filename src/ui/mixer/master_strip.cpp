/*
 * Builds the tall master strip as one fixed column: title, colour bar, blank spacers, master fader
 * beside its meter, level readout and export note. Fader moves reach the project through
 * setMasterVolume, which wraps the change in one named edit. Control comes back through refresh,
 * which takes the value from showMaster and rewrites the readout as dB text. The constructor must
 * create the fader, meter and readout before its closing refresh.
 */
#include "ui/mixer/master_strip.h"

#include "editor/clip_scope.h"
#include "editor/editor_document.h"
#include "ui/kit/knob.h"
#include "ui/mixer/level_meter.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/strip_parts.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tx {

// The raw fader value goes through snappedMaster inside the edit, so what is stored can differ
// from what was passed in.
void setMasterVolume(EditorDocument& model, double value)
{
    (void)model.edit(QStringLiteral("Adjust master volume"), noTracks(),
        [value](Project& p) { p.masterVolume = MixerRules::snappedMaster(value); });
}

MasterStrip::MasterStrip(EditorDocument& model, const Look& look, QWidget* parent)
    : MasterStripBase(model, look, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(Spacing::row);
    auto* title = new QLabel(QStringLiteral("MASTER"));
    title->setFont(TFonts::body(11, QFont::Black));
    title->setFixedWidth(110);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, look.accent);
    title->setPalette(palette);
    column->addWidget(title, 0, Qt::AlignHCenter);
    QWidget* bar = StripParts::colourBar({110, 3});
    StripParts::setBarColour(bar, look.accent);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    auto* space = new QWidget;
    space->setFixedHeight(60);
    column->addWidget(space);
    // Takes the pan knob's place so the master fader lines up with the channel faders.
    auto* knob = new Knob(QStringLiteral("PAN"), 0, -1, 1, look);
    // The knob is built only to be asked its size hint, so a change to Knob's size moves this gap
    // with it. It has no parent, so it has to be deleted here.
    auto* knobSpace = new QWidget;
    knobSpace->setFixedSize(knob->sizeHint());
    delete knob;
    column->addWidget(knobSpace, 0, Qt::AlignHCenter);
    fader_ = StripParts::masterFader(model, look, 200);
    meter_ = StripParts::masterMeter(look, 200);
    column->addLayout(StripParts::faderRow(fader_, meter_, 10));
    level_ = new QLabel;
    // Takes both the fader and the label, so this comes after both exist.
    StripParts::typedLevel(fader_, level_);
    level_->setFont(TFonts::lcd(10));
    column->addWidget(level_, 0, Qt::AlignHCenter);
    auto* note = new QLabel(QStringLiteral("Everything you hear is what gets exported."));
    note->setFont(TFonts::body(9.5));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setFixedWidth(110);
    palette = note->palette();
    palette.setColor(QPalette::WindowText, look.muted);
    note->setPalette(palette);
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Stays last: it writes into the readout created above.
    refresh();
}

void MasterStrip::setLook(const Look& look)
{
    // Stored first, because refresh and the later repaint both take their colours from look_.
    look_ = look;
    refresh();
}

void MasterStrip::refresh()
{
    level_->setText(MixerRules::dbText(showMaster()));
    QPalette palette = level_->palette();
    palette.setColor(QPalette::WindowText, look_.lcd);
    level_->setPalette(palette);
    update();
}

void MasterStrip::paintEvent(QPaintEvent*)
{
    StripParts::paintPanel(
        this, 8, StripParts::withAlpha(look_.well, 0.95), StripParts::withAlpha(look_.accent, 0.6));
}

} // namespace tx
