/*
 * Edits a private copy of the collage style through a column of controls. A user's change writes
 * one field of style_ and goes through edited(), which syncs the controls and then emits the whole
 * style. setStyle() comes from the other side: it replaces the copy and syncs without emitting.
 * sync() is thus shared by both directions and must never look like a user's edit.
 */
#include "ui/collage/collage_style_form.h"

#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <cmath>

namespace tx {

namespace {

QColor toColor(const RGBA& c)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

// The colour in sRGB with its opacity; white when it cannot be converted.
RGBA toRGBA(const QColor& color)
{
    const QColor c = color.toRgb();
    if (!c.isValid())
        return {1, 1, 1, 1};
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

QLabel* plainLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// No decimals, so 12.4 is read out as 12 px while the style keeps 12.4.
const QString collagePixels = QStringLiteral("%.0f px");

} // namespace

CollageStyleForm::CollageStyleForm(ColorWell::Chooser choose, const Look& look, QWidget* parent)
    : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(Margins::none);
    form->setLabelAlignment(Qt::AlignLeft);

    const QString gap = QStringLiteral("Gap");
    const QString border = QStringLiteral("Border");
    const QString corners = QStringLiteral("Rounded corners");
    // One caption width measured over all three captions, so that the sliders line up.
    const int captions = RowParts::captionWidthFor({gap, border, corners});
    // Each row writes its one field of the style; the gap's limit follows the frame (setStyle()).
    auto row = [&](const QString& caption, double hi, double CollageStyle::*field) {
        // The row's callback outlives this lambda, so it captures the member pointer by value; the
        // references are used only while the row is being built.
        auto* r = new ValueRow(
            caption, 0, 0, hi, look,
            [this, field](double v) {
                style_.*field = v;
                edited();
            },
            collagePixels, RowParts::readoutWidth, captions);
        r->setReadoutInk(&Look::text, look);
        form->addRow(r);
        return r;
    };
    // The 10 holds only until the first setStyle(), which sets the limit from the frame.
    gap_ = row(gap, 10, &CollageStyle::gap);
    border_ = row(border, 40, &CollageStyle::border);
    borderColor_ = new ColorWell(Qt::white, choose, look);
    form->addRow(plainLabel(QStringLiteral("Border color")), borderColor_);
    corner_ = row(corners, 160, &CollageStyle::corner);
    pipCorner_ = new QComboBox;
    // Added in the order of allCases, because sync() selects by position in that list. The item's
    // text is also what gets stored in the style, so it has to stay the raw value.
    for (const LogoCorner c : LogoCorners::allCases)
        pipCorner_->addItem(LogoCorners::rawValue(c));
    pipCornerLabel_ = plainLabel(QStringLiteral("Small picture corner"));
    form->addRow(pipCornerLabel_, pipCorner_);
    background_ = new QCheckBox(QStringLiteral("Color behind the boxes (shows in the gaps)"));
    form->addRow(background_);
    gapColor_ = new ColorWell(Qt::black, choose, look);
    gapColorLabel_ = plainLabel(QStringLiteral("Gap color"));
    form->addRow(gapColorLabel_, gapColor_);
    sound_ = new QCheckBox(QStringLiteral("Sound from box 1 only (mute the others)"));
    form->addRow(sound_);

    connect(borderColor_, &ColorWell::picked, this, [this](const QColor& c) {
        style_.borderColor = toRGBA(c);
        edited();
    });
    connect(gapColor_, &ColorWell::picked, this, [this](const QColor& c) {
        style_.backgroundColor = toRGBA(c);
        edited();
    });
    // activated is sent only for a choice by the user, unlike the check boxes' toggled below,
    // which also follows setChecked().
    connect(pipCorner_, &QComboBox::activated, this, [this](int index) {
        style_.pipCorner = pipCorner_->itemText(index);
        edited();
    });
    connect(background_, &QCheckBox::toggled, this, [this](bool on) {
        style_.background = on;
        edited();
    });
    connect(sound_, &QCheckBox::toggled, this, [this](bool on) {
        style_.soundFromFirstOnly = on;
        edited();
    });
}

void CollageStyleForm::setStyle(const CollageStyle& style, bool isPiP, double maxGap)
{
    style_ = style;
    isPiP_ = isPiP;
    // The range is set before sync() places the value in it. A frame whose shorter side is 100
    // would allow 8, so the limit becomes 10; at 1080 it is 86.4.
    gap_->slider()->setRange(0, std::max(maxGap, 10.0));
    sync();
}

void CollageStyleForm::edited()
{
    // Synced first, since an edit can change which rows are visible: ticking the background brings
    // up the gap colour. The sheet answers changed() by calling setStyle() before the emit
    // returns.
    sync();
    emit changed(style_);
}

void CollageStyleForm::sync()
{
    // Shown only: a row shows a stored value beyond its range as it is (its knob at the end) and
    // never writes a held value back.
    auto place = [](ValueRow* r, double v) { r->setValue(std::isfinite(v) ? v : 0); };
    // A value that is not finite is shown as 0, while style_ keeps what it holds.
    place(gap_, style_.gap);
    place(border_, style_.border);
    place(corner_, style_.corner);
    borderColor_->setColor(toColor(style_.borderColor));
    gapColor_->setColor(toColor(style_.backgroundColor));
    {
        const QSignalBlocker block(pipCorner_);
        pipCorner_->setCurrentIndex(int(LogoCorners::allCases.indexOf(style_.pipCornerValue())));
    }
    {
        // Without the blocker setChecked() would send toggled, and edited() would report a change
        // the user never made.
        const QSignalBlocker block(background_);
        background_->setChecked(style_.background);
    }
    {
        const QSignalBlocker block(sound_);
        sound_->setChecked(style_.soundFromFirstOnly);
    }
    pipCorner_->setVisible(isPiP_);
    pipCornerLabel_->setVisible(isPiP_);
    background_->setVisible(!isPiP_);
    // The gap colour needs both a layout that is not picture in picture and the background
    // switched on, the same condition under which the preview paints it.
    gapColor_->setVisible(!isPiP_ && style_.background);
    gapColorLabel_->setVisible(!isPiP_ && style_.background);
}

} // namespace tx
