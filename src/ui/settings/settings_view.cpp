/*
 * Lays out the four settings tabs in a widget of fixed size and lets a caller bring one to the
 * front. The appearance, theme and panel tabs work from one hub, so they share its settings.
 */
#include "ui/settings/settings_view.h"

#include "ui/settings/appearance_settings.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_store.h"
#include "ui/window/workspace.h"
#include "ui/window/workspace_settings.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace tx {

SettingsView::SettingsView(ThemeStore& store, Workspace& workspace, Setup setup, QWidget* parent)
    : QWidget(parent)
{
    // The appearance tab keeps references to the hub and the store, so both must outlive this
    // view.
    SettingsHub& hub = setup.hub ? *setup.hub : SettingsHub::shared();
    setFixedSize(width, height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    tabs_ = new QTabWidget(this);
    column->addWidget(tabs_);
    appearance_ = new AppearanceSettings(hub, store, tabs_);
    themeMaker_ = new ThemeMakerSettings(hub, store, setup.themeMaker, tabs_);
    workspaces_ = new WorkspaceSettings(workspace, tabs_);
    panels_ = new PanelSettings(hub.defaults(), setup.panels, tabs_);
    // show() casts a Tab straight to an index, so the tabs must be added in the order of that
    // enum's values.
    tabs_->addTab(appearance_, QStringLiteral("Appearance"));
    tabs_->addTab(themeMaker_, QStringLiteral("Theme Maker"));
    tabs_->addTab(workspaces_, QStringLiteral("Workspaces"));
    tabs_->addTab(panels_, QStringLiteral("Panels"));
}

void SettingsView::show(Tab tab)
{
    tabs_->setCurrentIndex(int(tab));
}

} // namespace tx
