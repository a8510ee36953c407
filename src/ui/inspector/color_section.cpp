/*
 * Edits the solid colour of a clip through a single colour well. A pick goes one way, into the
 * model as an update of the clip, and refresh() brings the stored colour back to the well.
 */
#include "ui/inspector/color_section.h"

#include "editor/editor_document.h"
#include "render/rgba_color.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tx {

namespace {

// Opaque black stands in for a clip that has no solid colour, and is also the fallback given when
// a picked colour is converted.
constexpr RGBA black {0, 0, 0, 1};

} // namespace

ColorSection::ColorSection(
    EditorDocument& model, const Clip& clip, const Look& look, ColorWell::Chooser choose, QWidget* parent)
    : Group2(QStringLiteral("Color"), look, new QWidget, true, nullptr, parent)
    , model_(model)
    , clip_(clip)
    , label_(new QLabel(QStringLiteral("Solid color")))
    , well_(new ColorWell(shown(clip.solid), std::move(choose), look))
{
    auto* row = new QHBoxLayout(content());
    row->setContentsMargins(Margins::none);
    label_->setFont(TFonts::body(11));
    row->addWidget(label_);
    row->addStretch(1);
    well_->setAccessibleName(QStringLiteral("Solid color"));
    row->addWidget(well_);
    connect(well_, &ColorWell::picked, this, [this](const QColor& picked) {
        (void)model_.update(clip_.id, [c = rgbaFromLbColor(picked, black)](Clip& clip) { clip.solid = c; });
    });
    // The label's ink is set only in setLook(), so the constructor has to call it.
    setLook(look);
    refresh(clip);
}

void ColorSection::setLook(const Look& look)
{
    Group2::setLook(look);
    RowParts::setInk(label_, look.text);
    well_->setLook(look);
}

void ColorSection::refresh(const Clip& clip)
{
    clip_ = clip;
    well_->setColor(shown(clip.solid));
}

QColor ColorSection::shown(const std::optional<RGBA>& solid)
{
    return lbColor(solid.value_or(black));
}

} // namespace tx
