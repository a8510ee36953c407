/*
 * Drives the workspace through its menus, its undock key and its settings page, and checks that
 * each shows the workspace's state and changes it. Menu entries are plain values built from the
 * workspace, the stored defaults and the hooks at the moment of asking, so a test that changes
 * state asks for the entries again before comparing titles. Installed Qt menus are refreshed by
 * their aboutToShow signal instead. The settings tests reuse the same fixture and add the page on
 * top, which refers to the workspace and so has to go before it.
 */
#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/theme/look.h"
#include "ui/window/layouts_menu.h"
#include "ui/window/module_window_view.h"
#include "ui/window/undock_key.h"
#include "ui/window/window_commands.h"
#include "ui/window/workspace.h"
#include "ui/window/workspace_settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::EditorFixture;

// The screens and the open windows are fixture members read through lambdas, so a test can change
// either list halfway and the next menu built sees the change without new services or hooks.
class StudioMenus : public EditorFixture {
protected:
    void SetUp() override
    {
        make();
        ws = std::make_unique<Workspace>(defaults);
        Workspace::Services s;
        s.screens = [this] { return screens; };
        s.scheduler = &scheduler;
        s.model = model.get();
        ws->setServices(s);
        hooks.openWindows = [this] { return openWindows; };
    }
    // Drops the workspace while the model, the scheduler and the defaults it was handed still
    // exist.
    void TearDown() override { ws.reset(); }

    // Builds the menu anew on each call and renders it as text, one line per entry: title,
    // shortcut and on or off, separated by tabs, then checked or unchecked for an entry that
    // carries a mark. Children are indented two spaces further.
    QString windowMenu() { return MenuBarModel::dump({WindowCommands::menu(*ws, defaults, hooks)}); }
    // The titles of a submenu's entries ("---" for a separator).
    QStringList submenu(const QString& title)
    {
        // Only the top level is searched, and the first match wins. An unknown title gives an
        // empty list, so a renamed submenu shows up as a failed comparison and not as a crash.
        for (const MenuEntry& e : WindowCommands::entries(*ws, defaults, hooks))
            if (e.title == title) {
                QStringList out;
                for (const MenuEntry& c : e.children)
                    out.append(c.kind == MenuEntry::Kind::separator ? QStringLiteral("---") : c.title);
                return out;
            }
        return {};
    }
    // Lists one level only; a test that wants a submenu passes that entry's children.
    static QStringList titles(const QList<MenuEntry>& entries)
    {
        QStringList out;
        for (const MenuEntry& e : entries)
            out.append(e.kind == MenuEntry::Kind::separator ? QStringLiteral("---") : e.title);
        return out;
    }

    Defaults defaults;
    // The second rectangle starts 25 lower and is 1055 high; 25 + 1055 = 1080, so both end at the
    // same lower edge.
    QList<ScreenInfo> screens {
        {QStringLiteral("Built-in"), QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055)}};
    WindowCommands::Hooks hooks;
    QList<WindowCommands::OpenWindow> openWindows;
    std::unique_ptr<Workspace> ws;
};

// Pins order, shortcuts and enabled state in one comparison. With no workspace saved, a disabled
// line stands in for the list, and with no open windows the menu still ends in the separator that
// would precede them.
TEST_F(StudioMenus, TheWindowMenuInOrder)
{
    EXPECT_EQ(windowMenu(),
        QStringLiteral("[Window]\n"
                       "  Studio Mode (every module in its own window)\tMeta+Ctrl+S\ton\n"
                       "  Compact Mode (one window)\tMeta+Ctrl+C\ton\n"
                       "  Undock / Dock\t\ton\n"
                       "    Undock Media & Effects\t\ton\n"
                       "    Undock Viewer\t\ton\n"
                       "    Undock Adjustments\t\ton\n"
                       "    Undock Timeline\t\ton\n"
                       "  Hide Adjustments Panel (more room for the viewer)\tCtrl+Alt+I\ton\n"
                       "  ---\n"
                       "  Client Viewer (full screen)\t\ton\n"
                       "    Built-in (main)\t\ton\n"
                       "    ---\n"
                       "    Close Client Viewer\t\ton\n"
                       "  Workspaces\t\ton\n"
                       "    Save one in Settings › Workspaces\t\toff\n"
                       "    ---\n"
                       "    Save or Manage Workspaces…\t\ton\n"
                       "    Workspaces Settings…\t\ton\n"
                       "  Reset Layout\t\ton\n"
                       "  ---\n"
                       "  Audio Mixer\tCtrl+Alt+M\ton\n"
                       "  ---\n"
                       "  Close All Floating Panels\t\ton\n"
                       "  Open Panels Automatically On / Off\t\ton\n"
                       "  ---\n"));
}

TEST_F(StudioMenus, TitlesFollowTheWorkspace)
{
    ws->studioMode();
    EXPECT_EQ(submenu(QStringLiteral("Undock / Dock")),
        (QStringList {"Dock Media & Effects", "Dock Viewer", "Dock Adjustments", "Dock Timeline"}));
    ws->compactMode();
    ws->setInspectorHidden(true);
    // Index 3 is the panel entry, after the two modes and the Undock / Dock submenu. Running it
    // changes the workspace but not this list, whose titles are fixed, hence the second call to
    // entries below.
    const QList<MenuEntry> entries = WindowCommands::entries(*ws, defaults, hooks);
    EXPECT_EQ(entries[3].title, QStringLiteral("Show Adjustments Panel"));
    entries[3].run();
    EXPECT_EQ(WindowCommands::entries(*ws, defaults, hooks)[3].title,
        QStringLiteral("Hide Adjustments Panel (more room for the viewer)"));

    // Saved as b, then A, and listed as A, b: the order comes from the names, not from the time of
    // saving.
    ws->saveWorkspace(QStringLiteral("b"));
    ws->saveWorkspace(QStringLiteral("A"));
    EXPECT_EQ(submenu(QStringLiteral("Workspaces")),
        (QStringList {"A", "b", "---", "Save or Manage Workspaces…", "Workspaces Settings…"}));
    // The new screen reaches the submenu through the screens lambda; only the first one carries
    // the "(main)" suffix.
    screens.append({QStringLiteral("Side"), QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)});
    EXPECT_EQ(submenu(QStringLiteral("Client Viewer (full screen)")),
        (QStringList {"Built-in (main)", "Side", "---", "Close Client Viewer"}));
}

TEST_F(StudioMenus, TheInstalledMenuIsMadeAnewWhenItOpens)
{
    QMenuBar bar;
    MenuBarModel::install(&bar, {WindowCommands::menu(*ws, defaults, hooks)});
    QMenu* menu = bar.actions().first()->menu();
    // The mode changes after the install, so the installed titles are out of date until the menu
    // is told it is about to open.
    ws->studioMode();
    // Emitted by hand, which refreshes the menu without showing a popup. The submenu is looked up
    // only afterwards, since the refresh may replace the actions it hangs on.
    emit menu->aboutToShow();
    QMenu* docking = menu->actions()[2]->menu();
    ASSERT_NE(docking, nullptr);
    EXPECT_EQ(docking->actions()[1]->text(), QStringLiteral("Dock Viewer"));
    docking->actions()[1]->trigger();
    EXPECT_TRUE(ws->isDocked(Module::viewer));
}

TEST_F(StudioMenus, TheOpenWindowsEndTheMenuWithTheActiveOneChecked)
{
    QStringList fronted;
    openWindows = {{QStringLiteral("Tavrix by Kalmora · KLMR"), false, [&] { fronted << "main"; }},
        {QStringLiteral("Tavrix Help"), true, [&] { fronted << "help"; }},
        {QStringLiteral("Sound & Picture"), false, [&] { fronted << "panel"; }}};
    EXPECT_TRUE(windowMenu().endsWith(QStringLiteral("  Open Panels Automatically On / Off\t\ton\n"
                                                     "  ---\n"
                                                     "  Tavrix by Kalmora · KLMR\t\ton\tunchecked\n"
                                                     "  Tavrix Help\t\ton\tchecked\n"
                                                     "  Sound & Picture\t\ton\tunchecked\n")))
        << windowMenu().toStdString();

    // Installed, the list is read again on every opening and its items front their windows.
    QMenuBar bar;
    MenuBarModel::install(&bar, {WindowCommands::menu(*ws, defaults, hooks)});
    QMenu* menu = bar.actions().first()->menu();
    // Removes the Help window, leaving main and the panel as the last two actions once the menu is
    // refreshed.
    openWindows.removeAt(1);
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    QAction* panel = actions.last();
    // Qt reads a single ampersand in an action's text as a mnemonic marker, so the installed text
    // doubles it, while the entry's own title and the dump keep one.
    EXPECT_EQ(panel->text(), QStringLiteral("Sound && Picture"));
    EXPECT_TRUE(panel->isCheckable());
    EXPECT_FALSE(panel->isChecked());
    panel->trigger();
    actions[actions.size() - 2]->trigger();
    EXPECT_EQ(fronted, (QStringList {"panel", "main"}));
}

// Three windows must stay out: the one without a title, the one never shown, and the popup, which
// is visible and titled but is a menu. The minimized one stays in, as Qt still counts it as
// visible.
TEST_F(StudioMenus, TheDesktopListHoldsVisibleTitledWindowsMainFirst)
{
    QWidget main, help, untitled, hidden, later;
    main.setWindowTitle(QStringLiteral("Tavrix by Kalmora · KLMR"));
    help.setWindowTitle(QStringLiteral("Tavrix Help"));
    later.setWindowTitle(QStringLiteral("Audio Mixer"));
    hidden.setWindowTitle(QStringLiteral("Settings"));
    for (QWidget* w : {&main, &help, &untitled, &later})
        w->show();
    later.showMinimized();
    QMenu popup;
    popup.setTitle(QStringLiteral("A menu"));
    popup.setWindowTitle(QStringLiteral("A menu"));
    popup.popup(QPoint(0, 0));

    QList<WindowCommands::OpenWindow> listed = WindowCommands::desktopWindows(&main);
    QStringList titles;
    for (const auto& w : listed)
        titles << w.title;
    // Help was created and shown before Audio Mixer yet comes after it: behind the main window the
    // order follows the titles.
    EXPECT_EQ(titles, (QStringList {"Tavrix by Kalmora · KLMR", "Audio Mixer", "Tavrix Help"}));

    // Choosing the minimized window brings it back and gives it the focus.
    listed[1].bringForward();
    EXPECT_FALSE(later.isMinimized());
    EXPECT_TRUE(later.isVisible());
    QApplication::processEvents();
    listed = WindowCommands::desktopWindows(&main);
    ASSERT_EQ(listed.size(), 3);
    // Compared with what Qt reports and not with true, because the platform decides whether a
    // window really gets activated. The list is fetched again first, as the active flag is a value
    // taken when the list was made.
    EXPECT_EQ(listed[1].active, QApplication::activeWindow() == &later);
    EXPECT_FALSE(listed[2].active && listed[1].active);
}

TEST_F(StudioMenus, OpenPanelsAutomaticallyFlipsTheStoredSetting)
{
    const QList<MenuEntry> entries = WindowCommands::entries(*ws, defaults, hooks);
    // The last entry is the separator before the open windows, of which there are none here, so
    // the item sits second from the end.
    const MenuEntry& item = entries[entries.size() - 2];
    ASSERT_EQ(item.title, QStringLiteral("Open Panels Automatically On / Off"));
    // The first run stores false, so the setting counts as on before anything is stored. The same
    // entry run again stores true: it looks up the setting when it runs, not when it was built.
    item.run();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("tx.autoPanels")), false);
    EXPECT_EQ(model->status(), WindowCommands::panelsOff);
    item.run();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("tx.autoPanels")), true);
    EXPECT_EQ(model->status(), WindowCommands::panelsOn);
}

// The startup layout is marked twice, with a star in the list and a check mark in the submenu.
// With none chosen, the check mark sits on the entry for the last arrangement.
TEST_F(StudioMenus, LayoutsMenuMarksTheStartupLayout)
{
    QList<MenuEntry> items = LayoutsMenuItems::entries(*ws, [] {});
    EXPECT_EQ(titles(items),
        (QStringList {"No saved layouts yet", "---", "Save Current Layout…", "Open With Every Time",
            "Manage Layouts…", "---", "Reset Layout"}));
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(titles(items[3].children), QStringList {"✓ The way I left it last time"});

    ws->saveWorkspace(QStringLiteral("Edit"));
    ws->saveWorkspace(QStringLiteral("Grade"));
    ws->setStartupWorkspace(QStringLiteral("Grade"));
    items = LayoutsMenuItems::entries(*ws, [] {});
    EXPECT_EQ(titles(items).mid(0, 2), (QStringList {"Edit", "★ Grade"}));
    // Two saved layouts replace the single placeholder line, which moves the submenu from index 3
    // to 4. Its first child clears the startup choice.
    EXPECT_EQ(titles(items[4].children), (QStringList {"The way I left it last time", "Edit", "✓ Grade"}));
    items[4].children[0].run();
    EXPECT_EQ(ws->startupWorkspace(), std::nullopt);
}

// The key is never refreshed by hand: its symbol and tooltip have to follow from the workspace's
// change after each click.
TEST_F(StudioMenus, TheUndockKeyFollowsItsModule)
{
    UndockKey key(Module::viewer, Look::studio(), *ws);
    EXPECT_EQ(key.symbol(), QStringLiteral("rectangle.portrait.and.arrow.right"));
    EXPECT_EQ(key.toolTip(), QStringLiteral("Undock Viewer into its own window (drag it to any screen)"));
    key.click();
    EXPECT_FALSE(ws->isDocked(Module::viewer));
    EXPECT_EQ(key.symbol(), QStringLiteral("rectangle.portrait.and.arrow.forward"));
    EXPECT_EQ(key.toolTip(), QStringLiteral("Dock Viewer back into the main window"));
    key.click();
    EXPECT_TRUE(ws->isDocked(Module::viewer));
}

// The mixer adds 160 to the timeline's least height, 430 against 270, while the browser stays at
// 220 even with the flag on.
TEST_F(StudioMenus, ModuleWindowLeastSizes)
{
    EXPECT_EQ(ModuleWindowView::minimumFor(Module::timeline, true), QSize(320, 430));
    EXPECT_EQ(ModuleWindowView::minimumFor(Module::timeline, false), QSize(320, 270));
    EXPECT_EQ(ModuleWindowView::minimumFor(Module::browser, true), QSize(320, 220));
}

// Googletest calls only the most derived SetUp and TearDown, so both call the base version: first
// on the way up, because the page needs the workspace, and last on the way down, so that the page
// is gone before it.
class WorkspaceSettingsTab : public StudioMenus {
protected:
    void SetUp() override
    {
        StudioMenus::SetUp();
        tab = std::make_unique<WorkspaceSettings>(*ws);
    }
    void TearDown() override
    {
        tab.reset();
        StudioMenus::TearDown();
    }
    // The picker's texts in index order; the same index is what its activated signal carries.
    QStringList choices() const
    {
        QStringList out;
        for (int i = 0; i < tab->startupPicker()->count(); ++i)
            out.append(tab->startupPicker()->itemText(i));
        return out;
    }
    // Looks for the startup note among the labels of the named row. The row must exist, since the
    // pointer is used unchecked.
    bool marked(const QString& name) const
    {
        for (QLabel* label : tab->row(name)->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("opens every time"))
                return true;
        return false;
    }
    std::unique_ptr<WorkspaceSettings> tab;
};

TEST_F(WorkspaceSettingsTab, SavesTypedNamesAndIgnoresBlanks)
{
    EXPECT_EQ(choices(), QStringList {"Use the layout I left it in"});
    EXPECT_FALSE(tab->saveButton()->isEnabled());
    tab->nameField()->setText(QStringLiteral("   "));
    // The button goes by whether the field has any text, so three spaces enable it. The click then
    // saves nothing and still empties the field.
    EXPECT_TRUE(tab->saveButton()->isEnabled());
    tab->saveButton()->click();
    EXPECT_TRUE(ws->workspaceNames().isEmpty());
    EXPECT_EQ(tab->nameField()->text(), QString());

    // Edit is saved twice on purpose: the second save must not add a second entry.
    for (const char* name : {"Edit", "Edit", "Color"}) {
        tab->nameField()->setText(QString::fromLatin1(name));
        tab->saveButton()->click();
    }
    EXPECT_EQ(ws->workspaceNames(), (QStringList {"Color", "Edit"}));
    EXPECT_EQ(choices(),
        (QStringList {"Use the layout I left it in", "Open with \"Color\"", "Open with \"Edit\""}));
    ASSERT_NE(tab->row(QStringLiteral("Edit")), nullptr);
}

TEST_F(WorkspaceSettingsTab, TheStartupChoiceMarksItsRowAndGoesWithIt)
{
    ws->saveWorkspace(QStringLiteral("Color"));
    ws->saveWorkspace(QStringLiteral("Edit"));
    // Setting the index from code would not emit activated, which Qt keeps for the user's choice,
    // so the signal is sent directly. Index 0 is the last arrangement, 1 is Color and 2 is Edit.
    emit tab->startupPicker()->activated(2);
    EXPECT_EQ(ws->startupWorkspace(), QStringLiteral("Edit"));
    EXPECT_TRUE(marked(QStringLiteral("Edit")));
    EXPECT_FALSE(marked(QStringLiteral("Color")));

    // Update keeps the list and the choice; the record holds the new arrangement.
    ws->setInspectorHidden(true);
    tab->button(QStringLiteral("Edit"), QStringLiteral("Update"))->click();
    EXPECT_EQ(ws->workspaceNames(), (QStringList {"Color", "Edit"}));
    EXPECT_EQ(ws->startupWorkspace(), QStringLiteral("Edit"));

    tab->button(QStringLiteral("Edit"), QStringLiteral("trash"))->click();
    // Widgets released with deleteLater live until their deferred delete event is delivered, and
    // no event loop runs here to do so. Delivering it now lets the row lookup below see the final
    // state.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ws->workspaceNames(), QStringList {"Color"});
    // Deleting the startup workspace also clears the choice, so no name without a record is left
    // behind and the picker falls back to its first entry.
    EXPECT_EQ(ws->startupWorkspace(), std::nullopt);
    EXPECT_EQ(tab->startupPicker()->currentText(), QStringLiteral("Use the layout I left it in"));
    EXPECT_EQ(tab->row(QStringLiteral("Edit")), nullptr);
}

TEST_F(WorkspaceSettingsTab, LayoutButtonsSwitchTheMode)
{
    tab->layoutButton(QStringLiteral("Studio Mode"))->click();
    EXPECT_TRUE(ws->isStudio());
    tab->layoutButton(QStringLiteral("Compact Mode"))->click();
    // Compact mode is recognised by an empty set of undocked modules.
    EXPECT_TRUE(ws->undocked().isEmpty());
}

} // namespace
} // namespace tx
