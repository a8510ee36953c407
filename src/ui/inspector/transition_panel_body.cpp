/*
 * Shows and edits the transition at the start of a clip. The constructor builds the rows, fills
 * the style menu, connects the buttons and only then applies the look and the clip. Length changes
 * from the slider and the keys meet in setLength(), while a style choice goes through choose().
 * Neither touches the labels: the readout and the style name change only in refresh(). The preset
 * catalogue is read once for the menu but asked for again on each preset() lookup.
 */
#include "ui/inspector/transition_panel_body.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/refusal.h"
#include "ui/kit/menu_title.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"
#include "ui/theme/look.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tx {

// The slider gets a provisional value at its lower end; refresh() sets the real one if the clip
// has a transition.
TransitionPanelBody::TransitionPanelBody(
    EditorModel& model, const Clip& clip, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clip_(clip)
    , style_(new QPushButton)
    , menu_(new QMenu(this))
    , caption_(new QLabel(QStringLiteral("Length")))
    , slider_(new SliderTrack(lowerEnd, lowerEnd, upperEnd(clip.duration), look))
    , readout_(new QLabel)
    , everyCut_(new QPushButton(QStringLiteral("Use on Every Cut")))
    , remove_(new QPushButton(QStringLiteral("Remove")))
    , explanation_(new QLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::section);
    style_->setFont(TFonts::body(12.5, QFont::Bold));
    style_->setMenu(menu_);
    column->addWidget(style_, 0, Qt::AlignLeft);
    fillStyleMenu();
    column->addLayout(lengthRow());
    column->addLayout(lengthKeyRow());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    column->addLayout(actionRow());
    explanation_->setFont(TFonts::body(10.5));
    explanation_->setWordWrap(true);
    // The text includes the clip's name, so plain format makes a name such as <b>A</b> appear
    // literally instead of being read as markup.
    explanation_->setTextFormat(Qt::PlainText);
    column->addWidget(explanation_);
    column->addStretch(1);
    // The handlers use widgets made by the member initialisers and the row builders, and refresh()
    // comes last because it fills those same widgets.
    connectActions();
    setLook(look);
    refresh(clip);
}

// One submenu per category, in the catalogue's order of first appearance.
void TransitionPanelBody::fillStyleMenu()
{
    // An unset hook counts as an empty catalogue, which leaves the style menu without entries.
    const QList<TransitionPresetRef> catalogue = model_.hooks().transitionPresets
        ? model_.hooks().transitionPresets()
        : QList<TransitionPresetRef>();
    // Presets of categories A, B, A give the list A, B, so a category whose presets are scattered
    // still gets a single submenu.
    QList<QString> categories;
    for (const TransitionPresetRef& p : catalogue)
        if (!categories.contains(p.category))
            categories.append(p.category);
    for (const QString& category : categories) {
        QMenu* sub = menu_->addMenu(menuText(category));
        // Within a submenu the presets keep their catalogue order. The action captures the preset
        // by value because the catalogue is a local list that is gone by the time the user clicks.
        for (const TransitionPresetRef& p : catalogue)
            if (p.category == category)
                sub->addAction(menuText(p.name), this, [this, p] { choose(p); });
    }
}

void TransitionPanelBody::choose(const TransitionPresetRef& p)
{
    // The model is asked for the clip's present state, since clip_ may be behind. The answer only
    // decides whether the edit is labelled as adjusting or adding.
    const std::optional<Clip> now = model_.clip(clip_.id);
    const bool replacing = now && now->transitionIn;
    (void)model_.update(
        clip_.id,
        [this, &p](Clip& c) {
            // The length comes from the clip being updated, then from this panel's copy, then from
            // the default. A transition of 0.7 s stays at 0.7 s under the new style; with none in
            // either place it starts at 1 s.
            const double length = c.transitionIn ? c.transitionIn->duration
                : clip_.transitionIn             ? clip_.transitionIn->duration
                                                 : 1.0;
            // The whole instance is replaced, so parameters set for the previous style give way to
            // those of the new preset.
            c.transitionIn = TransitionInstance {p.id, p.engine, length, p.params};
        },
        replacing ? QStringLiteral("Adjust transition") : QStringLiteral("Add transition"));
}

// The returned row has no parent yet; the constructor's addLayout() takes ownership of it and
// places its widgets in the panel. The other two row builders work the same way.
QHBoxLayout* TransitionPanelBody::lengthRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    caption_->setFont(TFonts::body(12));
    caption_->setFixedWidth(60);
    row->addWidget(caption_);
    slider_->setAccessibleName(QStringLiteral("Length"));
    row->addWidget(slider_, 1);
    readout_->setFont(TFonts::lcd(11));
    readout_->setFixedWidth(50);
    readout_->setAlignment(Qt::AlignCenter);
    row->addWidget(readout_);
    slider_->typeFrom(readout_);
    return row;
}

QHBoxLayout* TransitionPanelBody::lengthKeyRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    row->setSpacing(Spacing::row);
    for (double seconds : lengths) {
        auto* b = new QPushButton(lengthLabel(seconds));
        b->setFont(TFonts::body(11));
        keys_.append(b);
        row->addWidget(b);
        // The clip's length is read at the click, not when the key is made. On a clip of 0.8 s the
        // 1 s and 2 s keys both ask for 0.8 s, while the 0.5 s key asks for 0.5 s.
        connect(b, &QAbstractButton::clicked, this,
            [this, seconds] { setLength(std::min(seconds, clip_.duration)); });
    }
    row->addStretch(1);
    return row;
}

QHBoxLayout* TransitionPanelBody::actionRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    row->addWidget(everyCut_);
    row->addStretch(1);
    row->addWidget(remove_);
    return row;
}

void TransitionPanelBody::connectActions()
{
    connect(slider_, &SliderTrack::valueChanged, this, &TransitionPanelBody::setLength);
    connect(everyCut_, &QAbstractButton::clicked, this, [this] {
        // Applying to all cuts needs the full preset, not just the id the clip stores. With no
        // transition or an id that the catalogue does not list, the click does nothing.
        if (!clip_.transitionIn)
            return;
        if (const std::optional<TransitionPresetRef> p = preset(clip_.transitionIn->presetID))
            showRefusal(model_, model_.applyTransitionToAllCuts(*p, std::nullopt));
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] { (void)model_.removeTransition(clip_.id); });
}

void TransitionPanelBody::setLook(const Look& look)
{
    RowParts::setInk(style_, look.text);
    RowParts::setInk(caption_, look.text);
    RowParts::setInk(readout_, look.lcd);
    RowParts::setInk(explanation_, look.muted);
    slider_->setLook(look);
}

void TransitionPanelBody::refresh(const Clip& clip)
{
    clip_ = clip;
    // The explanation depends only on the name, so it is set even without a transition. The other
    // widgets then keep what they showed before.
    RowParts::setText(explanation_, explanation(clip.name));
    if (!clip.transitionIn)
        return;
    const TransitionInstance& t = *clip.transitionIn;
    const std::optional<TransitionPresetRef> p = preset(t.presetID);
    // A preset missing from the catalogue is shown by its engine name, and the key for every cut
    // is hidden below, since there is no preset to apply.
    const QString label = QStringLiteral("Style: ") + (p ? p->name : t.engine);
    if (style_->text() != label)
        style_->setText(label);
    slider_->setRange(lowerEnd, upperEnd(clip.duration));
    slider_->setValue(t.duration);
    RowParts::setText(readout_, RowParts::printf(QStringLiteral("%.1f s"), t.duration));
    everyCut_->setVisible(p.has_value());
}

double TransitionPanelBody::upperEnd(double clipDuration)
{
    // The floor of 0.2 keeps the upper end above lowerEnd, so the slider never has an empty range.
    // A clip of 0.05 s gives 0.2, one of 3 s gives 3 and one of 10 s gives 6.
    return std::min(std::max(clipDuration, 0.2), 6.0);
}

QString TransitionPanelBody::lengthLabel(double seconds)
{
    // The %g form drops trailing zeros, so 0.5 reads "0.5s" and 0.25 reads "0.25s". From one
    // second up the fraction is cut off, which suits the whole values in lengths; 1.5 would read
    // "1s".
    if (seconds < 1)
        return RowParts::printf(QStringLiteral("%.2gs"), seconds);
    return QStringLiteral("%1s").arg(int(seconds));
}

QString TransitionPanelBody::explanation(const QString& clipName)
{
    // The name is joined on rather than filled in with arg(), so a percent sign in it has no
    // special meaning.
    return QStringLiteral("It plays over the start of ") + clipName
        + QStringLiteral(". You can also drag its right edge in the FX lane.");
}

// Searches by id and returns a copy, so the result does not depend on the list the hook returned.
// An unset hook and an unknown id both give nullopt.
std::optional<TransitionPresetRef> TransitionPanelBody::preset(const QString& id) const
{
    if (!model_.hooks().transitionPresets)
        return std::nullopt;
    for (const TransitionPresetRef& p : model_.hooks().transitionPresets())
        if (p.id == id)
            return p;
    return std::nullopt;
}

// The slider and the length keys share this path. The model's result is dropped, and clip_ keeps
// the old length until the next refresh().
void TransitionPanelBody::setLength(double seconds)
{
    (void)model_.setTransitionLength(clip_.id, seconds);
}

} // namespace tx
