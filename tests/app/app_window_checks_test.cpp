// The program's own windows in the composed program, offscreen: the Window menu ends with every
// open window (main window, a module window, the help, the settings), the active one checked, and
// choosing one brings it to the front.
#include "app_driver.h"

#include "wire_settings.h"

#include "platform/sys/defaults.h"
#include "ui/help/help_view.h"
#include "ui/inspector/eliding_button.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/transform_section.h"
#include "ui/timeline/menu_builder.h"
#include "ui/window/brand.h"
#include "ui/window/compact_layout.h"
#include "ui/window/compact_sizes.h"
#include "ui/window/main_view.h"
#include "ui/window/workspace.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>

namespace tx::test {

namespace {

class AppWindows : public AppDriver {
protected:
    void SetUp() override
    {
        clearStudioKeys();
        AppDriver::SetUp();
        // Each test is a first launch, which opens the help.
        Defaults::standard().remove(MainView::welcomedKey);
    }
    void TearDown() override
    {
        app->workspace().compactMode();
        AppDriver::TearDown();
        clearStudioKeys();
    }
    static void clearStudioKeys()
    {
        Defaults& d = Defaults::standard();
        for (const QString& key : {Workspace::undockedKey, Workspace::studioLayoutKey, MainView::welcomedKey})
            d.remove(key);
        for (Module m : Modules::allCases())
            d.remove(Workspace::moduleFramePrefix + Modules::rawValue(m));
    }

    // The window list at the end of the Window menu as it opens: each item's title and check.
    QList<QAction*> windowList()
    {
        QAction* window = menuItem({QStringLiteral("Window")});
        if (!window || !window->menu())
            return {};
        emit window->menu()->aboutToShow();
        QList<QAction*> list;
        const QList<QAction*> actions = window->menu()->actions();
        for (qsizetype i = actions.size() - 1; i >= 0 && !actions[i]->isSeparator(); --i)
            list.prepend(actions[i]);
        return list;
    }
    static QStringList titles(const QList<QAction*>& list)
    {
        QStringList out;
        for (QAction* a : list)
            out << a->text();
        return out;
    }
    static QStringList checked(const QList<QAction*>& list)
    {
        QStringList out;
        for (QAction* a : list)
            if (a->isCheckable() && a->isChecked())
                out << a->text();
        return out;
    }
    static QWidget* topLevel(const QString& title)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title)
                return w;
        return nullptr;
    }
};

TEST_F(AppWindows, TheWindowMenuListsTheOpenWindowsAndFrontsTheChosenOne)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The first launch opens the help beside the main window.
    EXPECT_EQ(titles(windowList()), (QStringList {menuText(Brand::line), QStringLiteral("Tavrix Help")}));

    choose({QStringLiteral("Window"), QStringLiteral("Undock / Dock"), QStringLiteral("Undock Viewer")});
    choose({QStringLiteral("Help"), QStringLiteral("Tavrix Help")});
    choose({QStringLiteral("Tavrix"), QStringLiteral("Settings…")});
    QWidget* settings = topLevel(QStringLiteral("Settings"));
    ASSERT_NE(settings, nullptr);
    QApplication::setActiveWindow(settings);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

    const QList<QAction*> list = windowList();
    EXPECT_EQ(titles(list),
        (QStringList {menuText(Brand::line), QStringLiteral("Settings"), QStringLiteral("Tavrix Help"),
            QStringLiteral("Tavrix · Viewer")}));
    EXPECT_EQ(checked(list), QStringList {QStringLiteral("Settings")});

    // Choosing the viewer's window fronts it; the next opening checks it.
    list.last()->trigger();
    QWidget* viewer = app->workspace().window(Module::viewer);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    EXPECT_EQ(checked(windowList()), QStringList {QStringLiteral("Tavrix · Viewer")});

    // A closed window leaves the list.
    settings->close();
    EXPECT_FALSE(titles(windowList()).contains(QStringLiteral("Settings")));
}

// The help is a sheet of the main window: window-modal, hanging from its top edge, centred on it,
// at "start" on the first launch; Escape closes it, and the menu bar's command keys work from it.
TEST_F(AppWindows, TheHelpIsASheetOfTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QWidget* help = topLevel(QStringLiteral("Tavrix Help"));
    ASSERT_NE(help, nullptr);
    ASSERT_NE(app->settings().helpView(), nullptr);
    EXPECT_EQ(app->settings().helpView()->selected(), "start");
    EXPECT_EQ(help->windowModality(), Qt::WindowModal);
    EXPECT_EQ(help->parentWidget(), &app->window());
    const QRect main(app->window().mapToGlobal(QPoint(0, 0)), app->window().size());
    EXPECT_NEAR(help->geometry().center().x(), main.center().x(), 1);
    EXPECT_EQ(help->geometry().top(), main.top());

    // Escape closes it, and the main window knows the help is gone.
    QApplication::setActiveWindow(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_FALSE(app->view().showHelp());

    // Opened again from the menu, a command key typed in it (in its search field, too) reaches
    // the menu bar's item although the sheet blocks the main window.
    choose({QStringLiteral("Help"), QStringLiteral("Keyboard Shortcuts")});
    help = topLevel(QStringLiteral("Tavrix Help"));
    ASSERT_NE(help, nullptr);
    QApplication::setActiveWindow(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    const qsizetype tracks = model().project().tracks.size();
    QTest::keyClick(app->settings().helpView()->searchField(), Qt::Key_T,
        Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(model().project().tracks.size(), tracks + 1);
    EXPECT_TRUE(help->isVisible());
    // Asking for the help from the help's own key replaces the sheet without pulling the window
    // from under the key being handled.
    QTest::keyClick(app->settings().helpView(), Qt::Key_Question, Qt::ControlModifier);
    QApplication::processEvents();
    QWidget* again = topLevel(QStringLiteral("Tavrix Help"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(app->settings().helpView()->selected(), "start");
}

// With the inspector dragged to its narrowest in the compact window, the Quick row's
// "Picture-in-picture" key of a selected clip still lies inside the inspector, whole or shortened.
TEST_F(AppWindows, ThePictureInPictureKeyFitsTheNarrowestInspector)
{
    Defaults::standard().setNumber(CompactSizes::inspectorKey, 260);
    ASSERT_NO_FATAL_FAILURE(start());
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Solid Color")});
    ASSERT_TRUE(model().selectedClip());
    InspectorView* inspector = app->view().compact()->inspector();
    ASSERT_NE(inspector, nullptr);
    TransformSection* section = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<TransformSection*> found = inspector->findChildren<TransformSection*>();
            section = found.isEmpty() ? nullptr : found.front();
            return section && section->isVisible();
        },
        5000));
    EXPECT_EQ(inspector->width(), 260);
    auto* pip = qobject_cast<ElidingButton*>(section->pictureInPictureButton());
    ASSERT_NE(pip, nullptr);
    auto* scroll = inspector->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QRect at(pip->mapTo(scroll->viewport(), QPoint(0, 0)), pip->size());
    // Across; the row may lie below what the scroll area shows at first.
    EXPECT_GE(at.left(), 0);
    EXPECT_LE(at.right(), scroll->viewport()->width() - 1);
    EXPECT_GE(pip->width(), pip->minimumSizeHint().width());
    const QString shown = pip->shownText();
    EXPECT_TRUE(shown == pip->text() || shown.endsWith(QChar(0x2026))) << shown.toStdString();
    Defaults::standard().remove(CompactSizes::inspectorKey);
}

} // namespace

} // namespace tx::test
