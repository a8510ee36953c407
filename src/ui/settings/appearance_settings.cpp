#include "ui/settings/appearance_settings.h"

#include "ui/settings/theme_swatch.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_store.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace tx {

namespace {

constexpr int steps = 1000;
constexpr int gridColumns = 4; // 150-point cells in the tab's 700-point column

QLabel* sectionHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    label->setFont(f);
    return label;
}

} // namespace

int AppearanceSettings::brightnessPosition(double value)
{
    return int(std::lround((value + brightnessRange) / (2 * brightnessRange) * steps));
}

double AppearanceSettings::brightnessAt(int position)
{
    return -brightnessRange + 2 * brightnessRange * position / steps;
}

int AppearanceSettings::contrastPosition(double value)
{
    return int(std::lround((value - contrastMin) / (contrastMax - contrastMin) * steps));
}

double AppearanceSettings::contrastAt(int position)
{
    return contrastMin + (contrastMax - contrastMin) * position / steps;
}

AppearanceSettings::AppearanceSettings(SettingsHub& hub, ThemeStore& store, QWidget* parent)
    : QWidget(parent)
    , hub_(hub)
    , store_(store)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(Spacing::column);

    column->addWidget(sectionHeading(QStringLiteral("Interface finish"), content));
    auto* gridHolder = new QWidget(content);
    grid_ = new QGridLayout(gridHolder);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(12);
    column->addWidget(gridHolder);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(sectionHeading(QStringLiteral("Size and contrast"), content));

    auto* scaleRow = new QHBoxLayout;
    auto* scaleLabel = new QLabel(QStringLiteral("Text and button size"), content);
    scaleRow->addWidget(scaleLabel);
    scaleGroup_ = new QButtonGroup(this);
    scaleGroup_->setExclusive(false); // an unknown stored scale shows no option selected
    int id = 0;
    for (const ScaleOption& option : scales) {
        auto* button = new QPushButton(QString::fromLatin1(option.title), content);
        button->setCheckable(true);
        scaleGroup_->addButton(button, id++);
        scaleRow->addWidget(button);
    }
    scaleRow->addStretch();
    column->addLayout(scaleRow);
    connect(
        scaleGroup_, &QButtonGroup::idClicked, this, [this](int id) { hub_.setUiScale(scales[id].value); });

    auto sliderRow = [&](const QString& title, QSlider*& slider, QPushButton*& reset) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(title, content));
        slider = new QSlider(Qt::Horizontal, content);
        slider->setRange(0, steps);
        slider->setAccessibleName(title);
        row->addWidget(slider, 1);
        reset = new QPushButton(QStringLiteral("Reset"), content);
        row->addWidget(reset);
        column->addLayout(row);
    };
    sliderRow(QStringLiteral("Panel brightness"), brightness_, brightnessReset_);
    sliderRow(QStringLiteral("Panel contrast"), contrast_, contrastReset_);
    connect(brightness_, &QSlider::valueChanged, this,
        [this](int v) { hub_.setPanelBrightness(brightnessAt(v)); });
    connect(contrast_, &QSlider::valueChanged, this, [this](int v) { hub_.setPanelContrast(contrastAt(v)); });
    connect(brightnessReset_, &QPushButton::clicked, this, [this] { hub_.setPanelBrightness(0.0); });
    connect(contrastReset_, &QPushButton::clicked, this, [this] { hub_.setPanelContrast(1.0); });

    auto* noteLabel = new QLabel(note, content);
    noteLabel->setWordWrap(true);
    QFont small = noteLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    noteLabel->setFont(small);
    noteLabel->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(noteLabel);
    column->addStretch();

    rebuildGrid();
    sync();
    connect(&store_, &ThemeStore::customsChanged, this, [this] {
        rebuildGrid();
        sync();
    });
    connect(&hub_, &SettingsHub::changed, this, [this] { sync(); });
}

ThemeSwatch* AppearanceSettings::swatch(const QString& lookId) const
{
    for (ThemeSwatch* s : swatches_)
        if (s->look().id == lookId)
            return s;
    return nullptr;
}

QList<QAbstractButton*> AppearanceSettings::scaleButtons() const
{
    return scaleGroup_->buttons();
}

void AppearanceSettings::rebuildGrid()
{
    qDeleteAll(swatches_);
    swatches_.clear();
    int index = 0;
    for (const Look& look : Look::all()) {
        auto* s = new ThemeSwatch(look, false, grid_->parentWidget());
        const QString id = look.id;
        connect(s, &ThemeSwatch::clicked, this, [this, id] { hub_.setLookId(id); });
        grid_->addWidget(s, index / gridColumns, index % gridColumns);
        swatches_.append(s);
        ++index;
    }
}

void AppearanceSettings::sync()
{
    const QString current = hub_.lookId();
    for (ThemeSwatch* s : swatches_)
        s->setSelected(s->look().id == current);
    const double scale = hub_.uiScale();
    for (int i = 0; i < int(std::size(scales)); ++i) {
        QAbstractButton* b = scaleGroup_->button(i);
        const QSignalBlocker block(b);
        b->setChecked(scales[i].value == scale);
    }
    {
        const QSignalBlocker block(brightness_);
        brightness_->setValue(brightnessPosition(hub_.panelBrightness()));
    }
    const QSignalBlocker block(contrast_);
    contrast_->setValue(contrastPosition(hub_.panelContrast()));
}

} // namespace tx
