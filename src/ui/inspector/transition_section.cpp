/*
 * Shows a clip's incoming transition as a name, a duration slider and a Remove key, and hides
 * itself when the clip has none. Moving the slider updates the readout at once and then asks the
 * model to store the length. refresh() replaces the copy in clip_, whose id the handlers use, and
 * reloads the widgets from it.
 */
#include "ui/inspector/transition_section.h"

#include "editor/editor_model.h"
#include "effects/transitions.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tx {

// Remove is handed to the base class as its trailing widget and fetched back with trailing() once
// the base exists.
TransitionSection::TransitionSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent)
    : Group2(QStringLiteral("Transition in"), look, new QWidget, true,
        RowParts::borderless(QStringLiteral("Remove")), parent)
    , model_(model)
    , clip_(clip)
    , name_(new QLabel)
    , caption_(RowParts::caption(QStringLiteral("Duration"), look))
    , slider_(new SliderTrack(lowerEnd, lowerEnd, upperEnd(clip.duration), look))
    , readout_(RowParts::readout(RowParts::readoutWidth, look))
    , remove_(static_cast<QAbstractButton*>(trailing()))
{
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(Margins::none);
    name_->setFont(TFonts::body(12.5, QFont::Bold));
    // Keeps a preset or engine name that contains markup characters from being rendered as rich
    // text.
    name_->setTextFormat(Qt::PlainText);
    column->addWidget(name_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    row->setSpacing(RowParts::spacing);
    row->addWidget(caption_, 0, Qt::AlignVCenter);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    row->addWidget(readout_, 0, Qt::AlignVCenter);
    slider_->setAccessibleName(QStringLiteral("Duration"));
    slider_->typeFrom(readout_);
    column->addLayout(row);

    // The readout is written here directly, so it follows the drag without waiting for a
    // refresh(). The result of the model call is ignored.
    connect(slider_, &SliderTrack::valueChanged, this, [this](double seconds) {
        RowParts::setText(readout_, RowParts::printf(QStringLiteral("%.1fs"), seconds));
        (void)model_.setTransitionLength(clip_.id, seconds);
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] { (void)model_.removeTransition(clip_.id); });
    setLook(look);
    refresh(clip);
}

void TransitionSection::setLook(const Look& look)
{
    Group2::setLook(look);
    RowParts::setInk(name_, look.text);
    RowParts::setInk(caption_, look.soft);
    RowParts::setInk(readout_, look.lcd);
    RowParts::setInk(remove_, look.text);
}

void TransitionSection::refresh(const Clip& clip)
{
    clip_ = clip;
    // Visibility is decided before the early return, so a clip without a transition hides the
    // section and leaves the old values in the hidden widgets.
    setVisible(clip.transitionIn.has_value());
    if (!clip.transitionIn)
        return;
    const TransitionInstance& t = *clip.transitionIn;
    RowParts::setText(name_, name(t));
    slider_->setRange(lowerEnd, upperEnd(clip.duration));
    // Stored as it is: the track draws a value beyond its range at the nearer end.
    slider_->setValue(t.duration);
    // The readout gives the stored length even when it lies outside the slider's range: 5 s reads
    // "5.0s" although the slider ends at 4 s or earlier.
    RowParts::setText(readout_, RowParts::printf(QStringLiteral("%.1fs"), t.duration));
}

double TransitionSection::upperEnd(double clipDuration)
{
    // A clip of 0.05 s gives 0.2, one of 2.5 s gives 2.5 and one of 10 s gives 4. The floor keeps
    // the upper end above lowerEnd.
    return std::min(std::max(clipDuration, 0.2), 4.0);
}

QString TransitionSection::name(const TransitionInstance& transition)
{
    // A null result means the id has no preset, and the engine name stands in so that the label
    // still says something.
    if (const TransitionPreset* preset = Transitions::findPreset(transition.presetID.toStdString()))
        return QString::fromStdString(preset->name);
    return transition.engine;
}

} // namespace tx
