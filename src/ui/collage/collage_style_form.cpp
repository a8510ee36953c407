#include "ui/collage/collage_style_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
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

QSlider* slider()
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setMinimum(0);
    s->setSingleStep(CollageStyleForm::steps);
    s->setPageStep(10 * CollageStyleForm::steps);
    return s;
}

// "Gap: %lld px": the value truncated towards zero.
QString pixels(const QString& name, double v)
{
    const double whole = std::isfinite(v) ? std::trunc(v) : 0;
    return name + QStringLiteral(": ") + QString::number(qlonglong(whole)) + QStringLiteral(" px");
}

} // namespace

CollageStyleForm::CollageStyleForm(ColorWell::Chooser choose, const Look& look, QWidget* parent)
    : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignLeft);

    gap_ = slider();
    gapLabel_ = plainLabel();
    form->addRow(gapLabel_, gap_);
    border_ = slider();
    border_->setMaximum(40 * steps);
    borderLabel_ = plainLabel();
    form->addRow(borderLabel_, border_);
    borderColor_ = new ColorWell(Qt::white, choose, look);
    form->addRow(plainLabel(QStringLiteral("Border color")), borderColor_);
    corner_ = slider();
    corner_->setMaximum(160 * steps);
    cornerLabel_ = plainLabel();
    form->addRow(cornerLabel_, corner_);
    pipCorner_ = new QComboBox;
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

    auto fromSlider = [this](double CollageStyle::*field) {
        return [this, field](int position) {
            style_.*field = double(position) / steps;
            edited();
        };
    };
    connect(gap_, &QSlider::valueChanged, this, fromSlider(&CollageStyle::gap));
    connect(border_, &QSlider::valueChanged, this, fromSlider(&CollageStyle::border));
    connect(corner_, &QSlider::valueChanged, this, fromSlider(&CollageStyle::corner));
    connect(borderColor_, &ColorWell::picked, this, [this](const QColor& c) {
        style_.borderColor = toRGBA(c);
        edited();
    });
    connect(gapColor_, &ColorWell::picked, this, [this](const QColor& c) {
        style_.backgroundColor = toRGBA(c);
        edited();
    });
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
    const QSignalBlocker blockGap(gap_);
    gap_->setMaximum(int(std::lround(std::max(maxGap, 10.0) * steps)));
    sync();
}

void CollageStyleForm::edited()
{
    sync();
    emit changed(style_);
}

void CollageStyleForm::sync()
{
    // Positions only: a slider that clamps a value never writes the clamped value back.
    auto place = [](QSlider* s, double v) {
        const QSignalBlocker block(s);
        s->setValue(std::isfinite(v) ? int(std::clamp(v * steps, -1e9, 1e9)) : 0);
    };
    place(gap_, style_.gap);
    place(border_, style_.border);
    place(corner_, style_.corner);
    gapLabel_->setText(pixels(QStringLiteral("Gap"), style_.gap));
    borderLabel_->setText(pixels(QStringLiteral("Border"), style_.border));
    cornerLabel_->setText(pixels(QStringLiteral("Rounded corners"), style_.corner));
    borderColor_->setColor(toColor(style_.borderColor));
    gapColor_->setColor(toColor(style_.backgroundColor));
    {
        const QSignalBlocker block(pipCorner_);
        pipCorner_->setCurrentIndex(int(LogoCorners::allCases.indexOf(style_.pipCornerValue())));
    }
    {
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
    gapColor_->setVisible(!isPiP_ && style_.background);
    gapColorLabel_->setVisible(!isPiP_ && style_.background);
}

} // namespace tx
