/*
 * Builds five keyframe sliders from a table and writes their edits, the one-click placements and
 * the reset into the clip through the model. A slider hands back a whole Keyframed value, which
 * replaces the matching member of the clip's transform. refresh() takes a new copy of the clip,
 * works out its key time and reloads each slider's range and value. The row index links the table,
 * rangeOf() and sliders_, so these three must stay in the same order.
 */
#include "ui/inspector/transform_section.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/recorded_edit.h"
#include "ui/inspector/eliding_button.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace tx {

namespace {

// Ties a slider to one Keyframed member of ClipTransform; the format is a printf pattern for the
// value shown.
struct Row {
    const char* label;
    Keyframed ClipTransform::*member;
    const char* format;
};

// The position in this table selects the range in rangeOf(), so moving or inserting a row means
// changing the case numbers there as well.
const std::array<Row, 5> rows {{
    {"Position X", &ClipTransform::x, "%.0f"},
    {"Position Y", &ClipTransform::y, "%.0f"},
    {"Scale", &ClipTransform::scale, "%.2f"},
    {"Rotation", &ClipTransform::rotation, "%.0f°"},
    {"Opacity", &ClipTransform::opacity, "%.2f"},
}};

struct Range {
    double lo;
    double hi;
};

// The positions run from minus to plus the frame's width or height in pixels.
Range rangeOf(std::size_t row, const ProjectSettings& s)
{
    // For a 1920 by 1080 project, row 0 spans -1920 to 1920 and row 1 spans -1080 to 1080. The
    // default branch serves row 4, opacity; a row added after it would silently get 0 to 1 too.
    switch (row) {
    case 0:
        return {-double(s.width), double(s.width)};
    case 1:
        return {-double(s.height), double(s.height)};
    case 2:
        return {0.05, 4};
    case 3:
        return {-360, 360};
    default:
        return {0, 1};
    }
}

} // namespace

// The Reset key is created in the call to the base class and fetched back through trailing(), so
// the base must be built before reset_ is initialised. The cast relies on that widget being a
// button.
TransformSection::TransformSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent)
    : Group2(QStringLiteral("Transform"), look, new QWidget, true,
        RowParts::borderless(QStringLiteral("Reset")), parent)
    , model_(model)
    , clip_(clip)
    , quick_(new QLabel(QStringLiteral("Quick")))
    , reset_(static_cast<QAbstractButton*>(trailing()))
{
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(Margins::none);
    const double local = model_.keyTime(clip_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Range range = rangeOf(i, model_.project().settings);
        // Label and format are read as UTF-8 because the rotation format contains a degree sign.
        // The edit callback reads clip_.id when it runs, so it follows the clip last given to
        // refresh().
        auto* slider = new KeyedSlider(
            QString::fromUtf8(row.label), clip_.transform.*row.member, range.lo, range.hi, local, look,
            [this, member = row.member](const Keyframed& k) {
                (void)model_.update(clip_.id, [&](Clip& c) { c.transform.*member = k; });
            },
            QString::fromUtf8(row.format));
        sliders_.append(slider);
        column->addWidget(slider);
    }
    auto* quick = new QHBoxLayout;
    quick->setContentsMargins(Margins::none);
    quick->setSpacing(Spacing::row);
    quick_->setFont(TFonts::body(10));
    quick->addWidget(quick_);
    fadeIn_ = RowParts::borderless(QStringLiteral("Fade in"));
    fadeOut_ = RowParts::borderless(QStringLiteral("Fade out"));
    // The longest key of the row: at the inspector's narrowest it is shortened, never cut off.
    pip_ = new ElidingButton(QStringLiteral("Picture-in-picture"));
    for (QAbstractButton* b : {fadeIn_, fadeOut_, pip_})
        quick->addWidget(b);
    quick->addStretch(1);
    column->addLayout(quick);

    connect(fadeIn_, &QAbstractButton::clicked, this, [this] { applyQuick(QuickTransform::Key::fadeIn); });
    connect(fadeOut_, &QAbstractButton::clicked, this, [this] { applyQuick(QuickTransform::Key::fadeOut); });
    connect(
        pip_, &QAbstractButton::clicked, this, [this] { applyQuick(QuickTransform::Key::pictureInPicture); });
    // Assigning a fresh ClipTransform resets all five members at once, including any keyframes
    // they hold.
    connect(reset_, &QAbstractButton::clicked, this,
        [this] { (void)model_.update(clip_.id, [](Clip& c) { c.transform = ClipTransform(); }); });
    // setLook() inks the quick keys through their pointers, which are null until the lines above
    // have created them.
    setLook(look);
    refresh(clip);
}

void TransformSection::setLook(const Look& look)
{
    Group2::setLook(look);
    RowParts::setInk(quick_, look.muted);
    for (QAbstractButton* b : {reset_, fadeIn_, fadeOut_, pip_})
        RowParts::setInk(b, look.text);
}

KeyedSlider* TransformSection::slider(const QString& label) const
{
    // Labels are compared exactly, and null comes back when none matches.
    for (KeyedSlider* s : sliders_)
        if (s->label() == label)
            return s;
    return nullptr;
}

void TransformSection::refresh(const Clip& clip)
{
    // The copy must be replaced before keyTime() is asked, otherwise the sliders would show the
    // new clip's values at the old clip's time.
    clip_ = clip;
    const double local = model_.keyTime(clip_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        KeyedSlider* slider = sliders_[qsizetype(i)];
        // The range is worked out again on each refresh because it depends on the project's frame
        // size, which may have changed since the sliders were built.
        const Range range = rangeOf(i, model_.project().settings);
        slider->setRange(range.lo, range.hi);
        slider->setValue(clip_.transform.*rows[i].member, local);
    }
}

void TransformSection::applyQuick(QuickTransform::Key key)
{
    // The change works on the clip as it is in the project, not on this section's copy.
    const ProjectSettings settings = model_.project().settings;
    // The lambda holds its own copies of key and settings, so it does not read the project while
    // the clip is being changed.
    const EditResult done
        = model_.update(clip_.id, [key, settings](Clip& c) { QuickTransform::apply(key, c, settings); });
    // A recording keeps the key, replayed later on every clip of another timeline.
    if (!done.refusedEdit() && model_.hooks().recordAction)
        model_.hooks().recordAction(RecordedEdit {RecordedEdit::QuickOnAll {QuickTransform::name(key)}});
}

} // namespace tx
