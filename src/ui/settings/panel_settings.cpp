/*
 * Ties a check box to a stored Boolean and two buttons to commands handed in by the caller. The
 * box writes the setting when toggled, and sync() reads it back at construction and on each show.
 * The buttons keep no state, and a command left unset makes its button do nothing.
 */
#include "ui/settings/panel_settings.h"

#include "platform/sys/defaults.h"
#include "ui/kit/view_parts.h"
#include "ui/theme/spacing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tx {

PanelSettings::PanelSettings(Defaults& defaults, Commands commands, QWidget* parent)
    : QWidget(parent)
    , defaults_(defaults)
    , commands_(std::move(commands))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Margins::panel);
    auto* group = new QGroupBox(this);
    auto* column = new QVBoxLayout(group);
    toggle_
        = new QCheckBox(QStringLiteral("Open a floating panel when I apply an effect or transition"), group);
    column->addWidget(toggle_);
    column->addWidget(ViewParts::note(note, group));
    closeAll_ = new QPushButton(QStringLiteral("Close All Floating Panels"), group);
    reset_ = new QPushButton(QStringLiteral("Reset Panel Positions"), group);
    column->addWidget(closeAll_, 0, Qt::AlignLeft);
    column->addWidget(reset_, 0, Qt::AlignLeft);
    outer->addWidget(group);
    outer->addStretch();

    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) { defaults_.setBool(autoPanelsKey, on); });
    connect(closeAll_, &QPushButton::clicked, this, [this] {
        if (commands_.closeAll)
            commands_.closeAll();
    });
    connect(reset_, &QPushButton::clicked, this, [this] {
        if (commands_.resetPositions)
            commands_.resetPositions();
    });
    sync();
}

void PanelSettings::sync()
{
    // The box starts unchecked and an absent key reads as true, so without the block the first
    // setChecked would emit toggled and store a value the user never chose.
    const QSignalBlocker block(toggle_);
    toggle_->setChecked(defaults_.boolValue(autoPanelsKey).value_or(true));
}

void PanelSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sync();
}

} // namespace tx
