// Connects the themes, the settings, the help and the credits: the theme store on "themes.json"
// in the support folder, handed to the settings hub before any view reads a look; the settings
// window (Settings…, Ctrl+, the Window menu's workspace items and the top bar's gear); the help
// window at a chapter (the Help menu, the top bar, the first launch); the manual's web page
// (the Help menu and the help window), written atomically and shown in the file manager. The
// About box's Credits button and the key sequence open the credits through the editor model.
// Alerts about the support folder (a settings file that can't be written, a folder that can't be
// written at all, told once at start) wait for the main window: they are held until
// windowShown() and follow it once the event loop runs. Main thread only.
#pragma once

#include "ui/settings/settings_view.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QWidget;

namespace tx {

class EditorDocument;
class FileDialogs;
class MainView;
class PanelManager;
struct SessionFailure;
class ThemeStore;
class TXHelpView;
class Workspace;
struct WindowServices;

class SettingsWiring {
public:
    struct Seams {
        FileDialogs* dialogs = nullptr; // the theme files' and the help page's panels
        // The colour panel without opacity; null: the desktop's.
        std::function<std::optional<QColor>(const QColor&, QWidget*)> chooseColor;
        std::function<void(const QUrl&)> reveal; // shows a written file in the file manager
        Workspace* workspace = nullptr; // what the Workspaces tab acts on; the settings need it
        QPointer<EditorDocument> model; // where the alerts show; null: nowhere
    };

    // Makes the theme store on the support folder's "themes.json" and hands it to the settings hub,
    // which resolves look ids against it until this goes.
    SettingsWiring();
    ~SettingsWiring();
    SettingsWiring(const SettingsWiring&) = delete;
    SettingsWiring& operator=(const SettingsWiring&) = delete;

    // Sets the desktop's openSettings, openWorkspaces and exportHelp.
    void install(WindowServices& desktop, Seams seams);
    // The settings and help windows open over `window`, the settings' panel commands act on
    // `panels`, and the view's help requests open the help window; whether those are connected.
    bool connectWindow(QWidget& window, MainView& view, PanelManager& panels);

    // The main window is on screen: the held alerts follow it, each once, in order.
    void windowShown();
    // Shows an alert about the support folder, or holds it until the main window is shown.
    void supportAlert(const QString& title, const QString& message);
    // The session store's first failure, told as those alerts are, unless the folder itself was
    // told already (its alert says that crash recovery is off).
    void sessionFailed(const SessionFailure& failure);
    // Why nothing can be written in the folder (made first when missing), or none when a file can.
    static std::optional<QString> unwritable(const QString& folder);
    static inline const QString unwritableTitle = QStringLiteral("Tavrix can't write to its support folder");

    void openSettings(SettingsView::Tab tab);
    void openHelp(const QString& chapter);
    void exportHelp();

    ThemeStore& themes() const { return *themes_; }
    QDialog* settingsWindow() const;
    SettingsView* settingsView() const;
    QDialog* helpWindow() const;
    TXHelpView* helpView() const;

private:
    bool shown_ = false; // the main window has been shown: alerts no longer wait
    bool folderTold_ = false; // the unwritable folder was told: its files' failures say no more
    std::vector<std::pair<QString, QString>> held_;
    std::unique_ptr<ThemeStore> themes_;
    Seams seams_;
    QPointer<QDialog> settings_;
    QPointer<SettingsView> view_;
    QPointer<QDialog> help_;
    QPointer<TXHelpView> helpView_;
    QPointer<MainView> mainView_;
    QPointer<QWidget> window_;
    QPointer<PanelManager> panels_;
};

} // namespace tx
