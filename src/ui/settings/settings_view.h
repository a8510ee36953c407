// The settings window's content: four tabs at a fixed 740 × 580 — Appearance, Theme Maker,
// Workspaces and Panels. No tab choice is stored: each opening starts at the tab asked for.
// Main thread only.
#pragma once

#include "ui/settings/panel_settings.h"
#include "ui/settings/theme_maker_settings.h"

#include <QWidget>

class QTabWidget;

namespace tx {

class AppearanceSettings;
class SettingsHub;
class ThemeStore;
class Workspace;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { appearance, themeMaker, workspaces, panels };
    static constexpr int width = 740;
    static constexpr int height = 580;

    struct Setup {
        SettingsHub* hub = nullptr; // null: the shared hub
        ThemeMakerSettings::Seams themeMaker;
        PanelSettings::Commands panels;
    };

    // The theme tabs list and change the user's themes of `store`; the Workspaces tab lists and
    // acts on `workspace`.
    SettingsView(ThemeStore& store, Workspace& workspace, Setup setup, QWidget* parent = nullptr);

    void show(Tab tab);
    QTabWidget* tabs() const { return tabs_; }
    AppearanceSettings* appearance() const { return appearance_; }
    ThemeMakerSettings* themeMaker() const { return themeMaker_; }
    QWidget* workspaces() const { return workspaces_; }
    PanelSettings* panels() const { return panels_; }

private:
    QTabWidget* tabs_ = nullptr;
    AppearanceSettings* appearance_ = nullptr;
    ThemeMakerSettings* themeMaker_ = nullptr;
    QWidget* workspaces_ = nullptr;
    PanelSettings* panels_ = nullptr;
};

} // namespace tx
