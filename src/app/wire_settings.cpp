#include "wire_settings.h"

#include "editor/editor_document.h"
#include "model/app_folders.h"
#include "model/session_failure.h"
#include "platform/sys/defaults.h"
#include "ui/help/help_view.h"
#include "ui/help/manual/tx_manual.h"
#include "ui/panels/panel_manager.h"
#include "ui/settings/appearance_settings.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_store.h"
#include "ui/window/brand.h"
#include "ui/window/main_view.h"
#include "ui/window/sheet_keys.h"
#include "ui/window/window_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

namespace tx {

SettingsWiring::SettingsWiring()
    : themes_(std::make_unique<ThemeStore>(QDir(AppFolders::support()).filePath(ThemeStore::fileName)))
{
    // Look ids name the user's themes of this store from now on.
    SettingsHub::shared().useThemes(themes_.get());
    // A folder nothing can be written in turns off crash recovery, the log and every saved
    // setting: the user hears of it once, after the main window.
    const QString folder = AppFolders::support();
    if (const std::optional<QString> reason = unwritable(folder)) {
        supportAlert(unwritableTitle,
            QStringLiteral(
                "Crash recovery, the log and your settings can't be kept until \u201C%1\u201D can be "
                "written (%2). Save your projects elsewhere with File \u203A Save As\u2026.")
                .arg(QDir::toNativeSeparators(folder), *reason));
        folderTold_ = true;
    }
    // The user's settings (window frames, looks, favourites) stay in memory when Defaults.json
    // can't be written; the user hears of it once, and every later change tries again.
    Defaults::standard().setWriteFailed([this](const QString& reason) {
        if (!folderTold_)
            supportAlert(QStringLiteral("Couldn't save your settings"),
                QStringLiteral("They stay as they are until Tavrix quits, but %1 couldn't be written: %2.")
                    .arg(QFileInfo(Defaults::standard().filePath()).fileName(), reason));
    });
    QObject::connect(themes_.get(), &ThemeStore::writeFailed, [this](const QString& reason) {
        if (!folderTold_)
            supportAlert(QStringLiteral("Couldn't save your themes"),
                QStringLiteral(
                    "Your themes stay as they are until Tavrix quits, but %1 couldn't be written: %2.")
                    .arg(ThemeStore::fileName, reason));
    });
    // The interface's scale and panel face held to their controls' reach before any view reads
    // them, whatever the file holds (a scale of 1e308 leaves no window to work in); a write back
    // the file refuses is told like any other.
    using A = AppearanceSettings;
    Defaults& defaults = Defaults::standard();
    (void)defaults.heldNumber(
        SettingsHub::scaleKey, A::scales[0].value, A::scales[std::size(A::scales) - 1].value, 1.0);
    (void)defaults.heldNumber(SettingsHub::brightnessKey, -A::brightnessRange, A::brightnessRange, 0.0);
    (void)defaults.heldNumber(SettingsHub::contrastKey, A::contrastMin, A::contrastMax, 1.0);
}

std::optional<QString> SettingsWiring::unwritable(const QString& folder)
{
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("it can't be made as a folder");
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    return std::nullopt;
}

void SettingsWiring::supportAlert(const QString& title, const QString& message)
{
    if (!shown_) {
        for (const auto& [heldTitle, heldMessage] : held_)
            if (heldTitle == title)
                return;
        held_.emplace_back(title, message);
        return;
    }
    if (EditorDocument* model = seams_.model)
        model->alert(title, message);
}

void SettingsWiring::sessionFailed(const SessionFailure& failure)
{
    if (!folderTold_)
        supportAlert(SessionFailure::title, failure.message());
}

void SettingsWiring::windowShown()
{
    if (shown_)
        return;
    shown_ = true;
    // After the event loop has drawn the window: an alert is modal and would hold it back.
    for (const auto& [title, message] : std::exchange(held_, {}))
        QTimer::singleShot(0, qApp, [model = seams_.model, title, message] {
            if (model)
                model->alert(title, message);
        });
}

SettingsWiring::~SettingsWiring()
{
    delete help_;
    delete settings_;
    SettingsHub::shared().useThemes(nullptr);
    Defaults::standard().setWriteFailed({});
}

QDialog* SettingsWiring::settingsWindow() const
{
    return settings_;
}

SettingsView* SettingsWiring::settingsView() const
{
    return view_;
}

QDialog* SettingsWiring::helpWindow() const
{
    return help_;
}

TXHelpView* SettingsWiring::helpView() const
{
    return helpView_;
}

void SettingsWiring::install(WindowServices& desktop, Seams seams)
{
    seams_ = std::move(seams);
    if (!seams_.chooseColor)
        seams_.chooseColor = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
            const QColor c = QColorDialog::getColor(initial, parent, QStringLiteral("Colour"));
            return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
        };
    desktop.openSettings = [this] { openSettings(SettingsView::Tab::appearance); };
    desktop.openWorkspaces = [this] { openSettings(SettingsView::Tab::workspaces); };
    desktop.exportHelp = [this] { exportHelp(); };
}

bool SettingsWiring::connectWindow(QWidget& window, MainView& view, PanelManager& panels)
{
    window_ = &window;
    panels_ = &panels;
    mainView_ = &view;
    return bool(QObject::connect(
        &view, &MainView::helpRequested, &view, [this](const QString& chapter) { openHelp(chapter); }));
}

void SettingsWiring::openSettings(SettingsView::Tab tab)
{
    if (!settings_) {
        settings_ = new QDialog(window_);
        settings_->setObjectName(QStringLiteral("settingsWindow"));
        settings_->setWindowTitle(QStringLiteral("Settings"));
        auto* column = new QVBoxLayout(settings_);
        column->setContentsMargins(Margins::none);
        SettingsView::Setup setup;
        setup.themeMaker.chooseColor = seams_.chooseColor;
        setup.themeMaker.dialogs = seams_.dialogs;
        const QPointer<PanelManager> panels = panels_;
        setup.panels.closeAll = [panels] {
            if (panels)
                panels->closeAll();
        };
        setup.panels.resetPositions = [panels] {
            if (panels)
                panels->resetPositions();
        };
        view_ = new SettingsView(*themes_, *seams_.workspace, setup, settings_);
        column->addWidget(view_);
        settings_->setFixedSize(view_->size());
    }
    view_->show(tab);
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

void SettingsWiring::openHelp(const QString& chapter)
{
    // Every presentation starts afresh at the chapter asked for, with an empty search. The old
    // sheet may be the one whose key asked for this, so it goes once control is back in the loop.
    if (help_) {
        help_->disconnect();
        help_->hide();
        help_->deleteLater();
    }
    QWidget* parent = window_;
    help_ = new QDialog(parent);
    help_->setObjectName(QStringLiteral("helpWindow"));
    help_->setWindowTitle(QStringLiteral("Tavrix Help"));
    help_->setAttribute(Qt::WA_DeleteOnClose);
    // A sheet of the main window: it blocks that window alone and closes with Escape.
    help_->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(help_);
    column->setContentsMargins(Margins::none);
    TXHelpView::Actions actions;
    actions.exportWebPage = [this] { exportHelp(); };
    QPointer<QDialog> window = help_;
    actions.done = [window] {
        if (window)
            window->close();
    };
    QPointer<MainView> view = mainView_;
    QObject::connect(help_, &QDialog::finished, help_, [view] {
        if (view)
            view->setShowHelp(false);
    });
    helpView_ = new TXHelpView(chapter, actions, help_);
    column->addWidget(helpView_);
    help_->resize(TXHelpView::minimumWidth, TXHelpView::minimumHeight);
    if (auto* main = qobject_cast<QMainWindow*>(parent))
        SheetMenuKeys::install(help_, main->menuBar());
    if (parent) {
        // Attached: hanging from the top edge of the main window's content, centred across it.
        const QRect content(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        (void)help_->move(content.center().x() - help_->width() / 2, content.top());
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void SettingsWiring::exportHelp()
{
    TXManual::ExportSeams seams;
    FileDialogs* dialogs = seams_.dialogs;
    seams.save = [dialogs](const FileDialogs::SavePanel& panel) -> std::optional<QUrl> {
        return dialogs ? dialogs->save(panel) : std::nullopt;
    };
    seams.reveal = seams_.reveal;
    seams.alert = [model = seams_.model](const QString& title, const QString& message) {
        if (model)
            model->alert(title, message);
    };
    seams.version = TXManual::version();
    seams.site = Brand::site();
    TXManual::exportWebPage(seams);
}

} // namespace tx
