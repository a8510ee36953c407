/*
 * Lays out the mask rows and ties each to one field of the clip's mask. A control's handler sends
 * a small change to the model under clip_.id, and refresh() carries the clip's state the other
 * way, into the controls. The handlers do not touch the widgets, so row visibility follows a
 * change only when refresh() is called with the updated clip.
 */
#include "ui/inspector/mask_style_controls.h"

#include "editor/editor_document.h"
#include "render/rgba_color.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

namespace {

constexpr int pixelsReadoutWidth = 50; // points
const QString pixels = QStringLiteral("%.0f px");

} // namespace

// The row callbacks read clip_.id when they run, not when they are built, so they address the clip
// of the latest refresh(). An absent corner or border starts its row at 0.
MaskStyleControls::MaskStyleControls(
    EditorDocument& model, const Clip& clip, const Look& look, ColorWell::Chooser choose, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clip_(clip)
    , corners_(new ValueRow(
          QStringLiteral("Corners"), clip.mask.corner.value_or(0), 0, 300, look,
          [this](double v) { (void)model_.update(clip_.id, [v](Clip& c) { c.mask.corner = stored(v); }); },
          pixels, pixelsReadoutWidth))
    , border_(new ValueRow(
          QStringLiteral("Border"), clip.mask.border.value_or(0), 0, 80, look,
          [this](double v) { (void)model_.update(clip_.id, [v](Clip& c) { c.mask.border = stored(v); }); },
          pixels, pixelsReadoutWidth))
    , colorRow_(new QWidget)
    , colorLabel_(new QLabel(QStringLiteral("Border color")))
    , well_(new ColorWell(color(clip.mask.borderColor), std::move(choose), look))
    , removeEdge_(new QPushButton(QStringLiteral("Remove the diagonal edge")))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->addWidget(corners_);
    column->addWidget(border_);
    auto* colorRow = new QHBoxLayout(colorRow_);
    colorRow->setContentsMargins(Margins::none);
    colorRow->setSpacing(RowParts::spacing);
    colorLabel_->setFont(TFonts::body(11));
    colorRow->addWidget(colorLabel_);
    colorRow->addStretch(1);
    colorRow->addWidget(well_);
    well_->setAccessibleName(QStringLiteral("Border color"));
    column->addWidget(colorRow_);
    // The member is declared as QAbstractButton, which has no setFlat(); the cast holds because
    // the constructor made a QPushButton.
    auto* remove = static_cast<QPushButton*>(removeEdge_);
    remove->setFlat(true);
    remove->setFont(TFonts::body(10.5));
    remove->setCursor(Qt::PointingHandCursor);
    column->addWidget(removeEdge_, 0, Qt::AlignLeft);

    connect(well_, &ColorWell::picked, this, [this](const QColor& picked) {
        (void)model_.update(
            clip_.id, [c = rgbaFromLbColor(picked)](Clip& clip) { clip.mask.borderColor = c; });
    });
    // Resetting the optional removes the edge altogether, and the next refresh() then hides this
    // button.
    connect(removeEdge_, &QAbstractButton::clicked, this,
        [this] { (void)model_.update(clip_.id, [](Clip& c) { c.mask.edge.reset(); }); });
    setLook(look);
    refresh(clip);
}

void MaskStyleControls::setLook(const Look& look)
{
    RowParts::setInk(colorLabel_, look.text);
    RowParts::setInk(removeEdge_, look.text);
}

void MaskStyleControls::refresh(const Clip& clip)
{
    // The copy supplies the id for later edits, so it has to be replaced whenever another clip is
    // shown.
    clip_ = clip;
    const MaskSettings& m = clip.mask;
    setVisible(m.shape == MaskSettings::Shape::rectangle);
    corners_->setValue(m.corner.value_or(0));
    border_->setValue(m.border.value_or(0));
    // The comparison is strict while stored() keeps exactly 0.5: a border of 0.4 is stored as
    // absent, 0.5 is stored without showing the colour row, and 0.6 shows it.
    colorRow_->setVisible(m.border && *m.border > 0.5);
    well_->setColor(color(m.borderColor));
    removeEdge_->setVisible(m.edge.has_value());
}

std::optional<double> MaskStyleControls::stored(double pixels)
{
    // Dragging a row down to 0 therefore clears the field instead of leaving a zero in the clip.
    if (pixels < 0.5)
        return std::nullopt;
    return pixels;
}

QColor MaskStyleControls::color(const std::optional<RGBA>& rgba)
{
    return lbColor(rgba.value_or(RGBA {1, 1, 1, 1}));
}

} // namespace tx
