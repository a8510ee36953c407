// Themes, settings, help and credits in the composed program, offscreen: Settings… opens the
// settings window, a built-in finish chosen in Appearance repaints the top bar in its colours, a
// theme made in Theme Maker is saved, exported, deleted and imported back through the file panels,
// the help opens at the chapter the Help menu names and marks the search in the page, the first
// launch opens the help at "start", and the About box's credits fill the window.
#include "app_driver.h"
#include "wire_settings.h"

#include "platform/sys/defaults.h"
#include "support/scoped_settings.h"
#include "ui/help/help_view.h"
#include "ui/settings/appearance_settings.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/theme_maker_settings.h"
#include "ui/settings/theme_swatch.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/theme_store.h"
#include "ui/window/about_panel.h"
#include "ui/window/credits_overlay.h"
#include "ui/window/top_bar.h"
#include "ui/window/workspace_settings.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

namespace tx::test {

namespace {

// Runs each test on a started program with the studio finish on. The look lives in
// SettingsHub::shared(), which outlasts a single App, so it is set both before and after a test;
// otherwise a finish chosen in one test would colour the next.
class AppSettings : public AppDriver {
protected:
    void SetUp() override
    {
        // Has to be stored before start(): with the key absent the first launch opens the help by
        // itself, as AppFirstLaunch below checks, and that window would be up before a test asks
        // for one.
        Defaults::standard().setBool(MainView::welcomedKey, true);
        SettingsHub::shared().setLookId(QStringLiteral("studio"));
        AppDriver::SetUp();
        start();
    }
    void TearDown() override
    {
        // A test can end with the look naming a custom theme of this App's store, as the import
        // test does, so the look goes back to a built-in finish while that App still exists.
        SettingsHub::shared().setLookId(QStringLiteral("studio"));
        AppDriver::TearDown();
    }

    SettingsWiring& settings() const { return app->settings(); }
    // Goes through the menu as a user would. It returns a value, so it can only use EXPECT, not
    // ASSERT; a null view comes back to the caller, which has to check it before use.
    SettingsView* openSettings()
    {
        choose({QStringLiteral("Tavrix"), QStringLiteral("Settings…")});
        SettingsView* view = settings().settingsView();
        EXPECT_TRUE(view && settings().settingsWindow()->isVisible());
        return view;
    }
    // The top bar's mean colour as drawn now.
    std::array<double, 3> topBarMean() const
    {
        // Grabbing renders the widget afresh, so a repaint still pending is included. The result
        // is red, green and blue in that order, each from 0 to 255. The bar must have a size,
        // because the sums are divided by the number of pixels read.
        const QImage image = app->view().topBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::array<double, 3> sum {};
        int n = 0;
        // Reads every second pixel both ways, a quarter of them: a 100 × 40 image gives 50 × 20 =
        // 1000 samples, enough for a mean.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb c = image.pixel(x, y);
                sum[0] += qRed(c);
                sum[1] += qGreen(c);
                sum[2] += qBlue(c);
                ++n;
            }
        for (double& v : sum)
            v /= n;
        return sum;
    }
    QString look() const { return SettingsHub::shared().lookId(); }
};

TEST_F(AppSettings, ABuiltInFinishChosenInAppearanceRepaintsTheTopBar)
{
    SettingsView* view = openSettings();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tabs()->tabText(view->tabs()->currentIndex()), "Appearance");
    EXPECT_EQ(settings().settingsWindow()->size(), QSize(740, 580));

    const std::array<double, 3> studio = topBarMean();
    EXPECT_GT(studio[2], studio[0]) << "the studio finish is blue-grey";

    ThemeSwatch* gold = view->appearance()->swatch(QStringLiteral("gold"));
    ASSERT_NE(gold, nullptr);
    click(gold, QPointF(20, 20));
    EXPECT_EQ(look(), "gold");
    EXPECT_TRUE(gold->selected());
    const std::array<double, 3> after = topBarMean();
    // The margin of 4 keeps a nearly neutral grey from passing as warm: mean red 60 against blue
    // 55 passes, 58 against 55 does not.
    EXPECT_GT(after[0], after[2] + 4) << "the gold finish is warm";
    EXPECT_NE(after, studio);
}

TEST_F(AppSettings, AThemeIsMadeExportedDeletedAndImportedBack)
{
    SettingsView* view = openSettings();
    ASSERT_NE(view, nullptr);
    view->tabs()->setCurrentWidget(view->themeMaker());
    ThemeMakerSettings* maker = view->themeMaker();
    ThemeStore& store = settings().themes();
    // Compares addresses, not contents: the hub must hold this very store, or the ids that look()
    // returns below would be looked up in another list.
    ASSERT_EQ(SettingsHub::shared().themes(), &store) << "look ids name the themes of the App's store";
    ASSERT_TRUE(store.customs().isEmpty());

    // Selecting all first makes the typed name replace whatever the field holds. The slash in the
    // name is deliberate, since a file name cannot contain it.
    maker->nameField()->selectAll();
    QTest::keyClicks(maker->nameField(), QStringLiteral("Dusk/Dawn"));
    // The last argument, 0x40, is alpha. Only the colour is kept, packed as red, green, blue:
    // 0x80, 0x20 and 0x10 become 0x802010.
    maker->pick(&CustomTheme::panels, QColor(0x80, 0x20, 0x10, 0x40));
    EXPECT_EQ(maker->theme().panels, 0x802010u) << "opacity dropped";
    EXPECT_EQ(maker->saveButton()->text(), "Save Theme");
    maker->saveButton()->click();
    ASSERT_EQ(store.customs().size(), 1);
    // A copy rather than a reference, because the theme is deleted from the store further down and
    // its id and name are still compared after that.
    const CustomTheme made = store.customs().front();
    EXPECT_EQ(made.name, "Dusk/Dawn");
    EXPECT_EQ(look(), made.id);
    EXPECT_EQ(maker->saveButton()->text(), "Save Changes");
    EXPECT_NE(view->appearance()->swatch(made.id), nullptr) << "the new theme joins the grid at once";
    const QString file = out(QStringLiteral("Dusk-Dawn.txtheme"));
    // The reply is queued before the click, because the save panel is asked for and answered while
    // click() runs.
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(file));
    QPushButton* exportButton = maker->rowButton(made.id, QStringLiteral("Export…"));
    ASSERT_NE(exportButton, nullptr);
    exportButton->click();
    ASSERT_FALSE(dialogs.savePanels.empty());
    // The suggested file name has a hyphen where the theme's name has a slash.
    EXPECT_EQ(dialogs.savePanels.back().nameField, "Dusk-Dawn.txtheme");
    ASSERT_TRUE(QFile::exists(file));

    maker->rowButton(made.id, QStringLiteral("Delete"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(store.customs().isEmpty());
    EXPECT_EQ(look(), "studio") << "the current theme was deleted";
    EXPECT_EQ(maker->rowCount(), 0);

    dialogs.openReplies.push_back(QUrl::fromLocalFile(file));
    maker->button(QStringLiteral("Import Theme…"))->click();
    ASSERT_EQ(store.customs().size(), 1);
    const CustomTheme back = store.customs().front();
    // An import gets a new id even though the deleted theme's id is free again. The name returns
    // with its slash although the file is called Dusk-Dawn, so it is read from the file's
    // contents.
    EXPECT_NE(back.id, made.id);
    EXPECT_EQ(back.name, made.name);
    EXPECT_EQ(back.panels, 0x802010u);
    EXPECT_EQ(look(), back.id);

    // The store's file holds what the window shows.
    QFile saved(QDir(qEnvironmentVariable("TX_SUPPORT_DIR")).filePath(QStringLiteral("themes.json")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(ThemeStore::decodeList(saved.readAll()), store.customs());
}

TEST_F(AppSettings, HelpOpensAtTheKeysChapterAndMarksTheSearch)
{
    choose({QStringLiteral("Help"), QStringLiteral("Keyboard Shortcuts")});
    TXHelpView* help = settings().helpView();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(settings().helpWindow()->isVisible());
    EXPECT_EQ(help->pageTitle(), "Keyboard shortcuts");
    EXPECT_TRUE(help->pageChips().isEmpty());

    choose({QStringLiteral("Help"), QStringLiteral("Tavrix Help")});
    // The view is fetched again after the second command, so the test does not rely on the first
    // one having been kept.
    help = settings().helpView();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->selected(), "start");
    QTest::keyClicks(help->searchField(), QStringLiteral("keyboard"));
    EXPECT_TRUE(help->listed().contains(QStringLiteral("keys")));
    EXPECT_FALSE(help->listed().contains(QStringLiteral("collage")));
    QListWidget* list = help->sidebar();
    // The row is found by the chapter id in its user data, since the search changes which rows are
    // listed and so their positions. Making it current is what turns the page.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == QStringLiteral("keys"))
            list->setCurrentRow(i);
    EXPECT_EQ(help->pageTitle(), "Keyboard shortcuts");

    // The first "keyboard" of the paragraph that has one carries the mark; the text is unchanged.
    int marked = 0;
    for (QTextEdit* view : help->paragraphViews())
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            // Only the first match in each block is looked at, in either case, so "Keyboard"
            // counts too.
            const int at = int(block.text().indexOf(QStringLiteral("keyboard"), 0, Qt::CaseInsensitive));
            if (at < 0)
                continue;
            // A mark counts only if its range is exactly the word, 8 letters from the match. In
            // "Use the keyboard" the match is at 8, so the range must start at 8 with length 8; a
            // longer highlight or one placed elsewhere is not counted.
            for (const QTextLayout::FormatRange& r : block.textFormats())
                if (r.start == at && r.length == 8
                    && r.format.background().color() == TXHelpView::highlightColour())
                    ++marked;
        }
    EXPECT_EQ(marked, 1);

    help->doneButton()->click();
    QApplication::processEvents();
    // Closing may either destroy the window or just hide it; both are accepted.
    EXPECT_TRUE(!settings().helpWindow() || !settings().helpWindow()->isVisible());
}

TEST_F(AppSettings, WorkspacesItemOpensTheSettingsAtItsTab)
{
    // The settings are opened first so that the later command has to switch the tab of a window
    // already showing, which is checked through the same view pointer.
    choose({QStringLiteral("Tavrix"), QStringLiteral("Settings…")});
    SettingsView* view = settings().settingsView();
    ASSERT_NE(view, nullptr);
    QAction* window = menuItem({QStringLiteral("Window")});
    ASSERT_TRUE(window && window->menu());
    // The menu is never popped up here, so the signal that showing it would send is emitted by
    // hand before its items are looked up.
    emit window->menu()->aboutToShow();
    choose({QStringLiteral("Window"), QStringLiteral("Workspaces"), QStringLiteral("Workspaces Settings…")});
    EXPECT_EQ(view->tabs()->currentWidget(), view->workspaces());
    EXPECT_NE(qobject_cast<WorkspaceSettings*>(view->workspaces()), nullptr);
}

// The box the Tavrix menu opens is the program's own: its Credits button reaches this model.
TEST_F(AppSettings, TheAboutBoxCreditsButtonOpensTheCredits)
{
    // Tells whether the button was found at all. The callback is queued before the menu command,
    // because choose() does not return until the box has closed, and the click is what closes it.
    bool clicked = false;
    // Runs inside the box's own event loop.
    QTimer::singleShot(0, &app->view(), [&clicked] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == AboutPanel::creditsButton) {
                        clicked = true;
                        b->click();
                    }
    });
    choose({QStringLiteral("Tavrix"), QStringLiteral("About KLMR Tavrix")});
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(app->model().showCredits());
    EXPECT_NE(app->view().credits(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_EQ(app->view().credits(), nullptr);
}

TEST_F(AppSettings, TheAboutBoxesCreditsFillTheWindowUntilClosed)
{
    // Skips the box and asks the model directly, so this test covers the overlay alone: its
    // geometry, in the view's coordinates, must equal the view's whole rectangle.
    AboutPanel::showCredits(app->model());
    CreditsOverlay* credits = app->view().credits();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->geometry(), app->view().rect());
    key(Qt::Key_Escape);
    EXPECT_EQ(app->view().credits(), nullptr);
}

// Does without the fixture, whose SetUp stores the welcomed key and so would rule out a first
// launch. It builds its own App on a temporary support folder instead.
TEST(AppFirstLaunch, OpensTheHelpAtStart)
{
    const auto dir = makeTempDir();
    const EnvironmentSwitch supportDir(
        "TX_SUPPORT_DIR", QDir(dir->path()).filePath(QStringLiteral("support")).toUtf8());
    Defaults::standard().remove(MainView::welcomedKey);
    FakeDialogs dialogs;
    ExportQueue queue;
    App::Options options;
    // The options carry plain pointers to these locals, so the dialogs and the queue have to
    // outlive the App; its inner scope ends it first.
    options.dialogs = &dialogs;
    options.exports = &queue;
    {
        App app(options);
        app.start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
        ASSERT_NE(app.settings().helpView(), nullptr);
        EXPECT_EQ(app.settings().helpView()->selected(), "start");
        // The launch stores the key itself, so a later start on the same settings no longer counts
        // as the first.
        EXPECT_EQ(Defaults::standard().boolValue(MainView::welcomedKey), true);
    }
}

} // namespace

} // namespace tx::test
