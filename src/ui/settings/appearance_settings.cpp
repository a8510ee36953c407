/*
 * Builds the tab's theme grid, scale buttons and two slider rows, and keeps them showing what the
 * hub holds. A control's handler just writes to the hub; the hub's change signal then runs sync(),
 * which sets the controls from the hub again. When the store's custom looks change, the swatches
 * are rebuilt first and sync() follows, because a new swatch is not marked as the current one
 * until sync() compares its look with the hub's.
 */
#include "ui/settings/appearance_settings.h"

#include "ui/kit/row_parts.h"
#include "ui/kit/value_row.h"
#include "ui/kit/view_parts.h"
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
#include <QVBoxLayout>
#include <cmath>

namespace tx {

namespace {

constexpr int gridColumns = 4; // 150-point cells in the tab's 700-point column

// The look the tab's value rows draw with: the current one, its captions and read-outs in the
// window's own text colour (the settings window keeps the system's palette).
Look settingsRowLook(const Look& current, const QPalette& palette)
{
    // Works on a copy, so the look passed in keeps its own text colours.
    Look look = current;
    look.soft = palette.color(QPalette::WindowText);
    look.text = look.soft;
    return look;
}

} // namespace

AppearanceSettings::AppearanceSettings(SettingsHub& hub, ThemeStore& store, QWidget* parent)
    : QWidget(parent)
    , hub_(hub)
    , store_(store)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Margins::none);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the content's width stays the same when added swatches make the
    // column taller than the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Margins::sheet);
    column->setSpacing(Spacing::column);

    column->addWidget(ViewParts::heading(QStringLiteral("Interface finish"), content));
    auto* gridHolder = new QWidget(content);
    grid_ = new QGridLayout(gridHolder);
    grid_->setContentsMargins(Margins::none);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(12);
    column->addWidget(gridHolder);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(ViewParts::heading(QStringLiteral("Size and contrast"), content));

    auto* scaleRow = new QHBoxLayout;
    auto* scaleLabel = new QLabel(QStringLiteral("Text and button size"), content);
    scaleRow->addWidget(scaleLabel);
    scaleGroup_ = new QButtonGroup(this);
    scaleGroup_->setExclusive(false); // an unknown stored scale shows no option selected
    int id = 0;
    for (const ScaleOption& option : scales) {
        auto* button = new QPushButton(QString::fromLatin1(option.title), content);
        button->setCheckable(true);
        // Ids count up from 0 in the order of scales, so an id is also an index into that table;
        // the click handler and sync() both rely on it. "Large" gets id 2, and scales[2].value is
        // 1.15.
        scaleGroup_->addButton(button, id++);
        scaleRow->addWidget(button);
    }
    scaleRow->addStretch();
    column->addLayout(scaleRow);
    connect(
        scaleGroup_, &QButtonGroup::idClicked, this, [this](int id) { hub_.setUiScale(scales[id].value); });

    const Look rowLook = settingsRowLook(hub_.look(), content->palette());
    const QString brightness = QStringLiteral("Panel brightness");
    const QString contrast = QStringLiteral("Panel contrast");
    // One caption width, measured over both titles, lets the two sliders start at the same place.
    const int captions = RowParts::captionWidthFor({brightness, contrast});
    // The last two parameters are references to member pointers: each call fills in the row and
    // its Reset button, which must exist before the connections below and before sync().
    auto sliderRow = [&](const QString& title, double lo, double hi, const QString& format,
                         ValueRow::Setter set, ValueRow*& slider, QPushButton*& reset) {
        auto* row = new QHBoxLayout;
        // The row starts at the low end of its range; sync() gives it the stored value at the end
        // of the constructor.
        slider = new ValueRow(
            title, lo, lo, hi, rowLook, std::move(set), format, RowParts::readoutWidth, captions, content);
        slider->setReadoutInk(&Look::text, rowLook);
        row->addWidget(slider, 1);
        reset = new QPushButton(QStringLiteral("Reset"), content);
        row->addWidget(reset);
        column->addLayout(row);
    };
    sliderRow(
        brightness, -brightnessRange, brightnessRange, QStringLiteral("%+.2f"),
        [this](double v) { hub_.setPanelBrightness(v); }, brightness_, brightnessReset_);
    sliderRow(
        contrast, contrastMin, contrastMax, QStringLiteral("%.2f"),
        [this](double v) { hub_.setPanelContrast(v); }, contrast_, contrastReset_);
    // Reset writes the neutral value to the hub and leaves the slider alone; the slider follows
    // through the hub's change signal.
    connect(brightnessReset_, &QPushButton::clicked, this, [this] { hub_.setPanelBrightness(0.0); });
    connect(contrastReset_, &QPushButton::clicked, this, [this] { hub_.setPanelContrast(1.0); });

    column->addWidget(ViewParts::note(note, content));
    column->addStretch();

    // Comes after every control is built, since sync() uses the swatches, the scale buttons and
    // both rows without checking for null.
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
    // Null when no swatch shows that look, for instance after its custom theme has left the store.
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
    // Deleting a widget also takes it out of its layout, so the cells are free again; the list is
    // cleared before it can be read with dangling pointers.
    qDeleteAll(swatches_);
    swatches_.clear();
    int index = 0;
    for (const Look& look : Look::all(store_.customs())) {
        auto* s = new ThemeSwatch(look, false, grid_->parentWidget());
        // The handler keeps its own copy of the id, because the loop's look may be gone by the
        // time the swatch is clicked.
        const QString id = look.id;
        connect(s, &ThemeSwatch::clicked, this, [this, id] { hub_.setLookId(id); });
        // Fills the grid row by row: index 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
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
        // The comparison is exact: a stored 1.15 checks "Large", while 1.1 equals no option and
        // leaves all the buttons unchecked.
        b->setChecked(scales[i].value == scale);
    }
    brightness_->setValue(hub_.panelBrightness());
    contrast_->setValue(hub_.panelContrast());
}

} // namespace tx
