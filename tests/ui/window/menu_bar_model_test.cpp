/*
 * Builds the program's menus as plain data with MenuBarModel::build and checks that data as dumped
 * text, by running single entries, and after installation into a real QMenuBar. An entry's closure
 * acts on the model, posts to the hub or calls a WindowServices function; the fixture fills those
 * functions with recorders, so a test runs an entry and then reads the clipboard, opened, posts or
 * the model itself. Entries are found by exact title, so renaming one breaks its lookups as well
 * as the dump.
 */
#include "ui/window/menu_bar_model.h"

#include "editor/export_format.h"
#include "editor/interaction.h"
#include "editor/title_template.h"
#include "support/editor_fixture.h"
#include "support/scoped_switch.h"
#include "ui/window/brand.h"
#include "ui/window/notifications.h"
#include "ui/window/window_services.h"

#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

class MenuBarModelTest : public EditOps {
protected:
    void SetUp() override
    {
        make();
        // The recorders are assigned before build runs, so the entries reach them whether build
        // copies the services or keeps a reference.
        services.setClipboard = [this](const QString& text) { clipboard = text; };
        services.openUrl = [this](const QUrl& url) { opened.append(url); };
        services.showAbout = [this] { ++abouts; };
        QObject::connect(&hub, &Notifications::posted, [this](const QString& name, const QVariant& object) {
            posts.append({name, object});
        });
        // The last two arguments are the quit action, which only counts here, and the source of
        // the problem report, whose fixed text lets a test compare the clipboard exactly.
        menus = MenuBarModel::build(
            *model, hub, services, [this] { ++quits; }, [] { return QStringLiteral("REPORT"); });
    }

    // Searches the direct entries of the named menu and returns the first exact match. Submenu
    // children are not searched, so callers find the submenu and index its children. The result
    // refers into menus and is valid only while that list is left unchanged. A miss records a test
    // failure and returns an empty entry, so the calling test carries on.
    const MenuEntry& find(const QString& menu, const QString& title) const
    {
        for (const MenuDef& m : menus)
            if (m.title == menu)
                for (const MenuEntry& e : m.entries)
                    if (e.title == title)
                        return e;
        ADD_FAILURE() << "no item " << title.toStdString();
        // Static because a reference to it is returned; a local entry would be gone by the time
        // the caller reads it.
        static const MenuEntry none;
        return none;
    }
    void choose(const QString& menu, const QString& title) const
    {
        const MenuEntry& e = find(menu, title);
        // The entry may be the empty one from a failed lookup, and calling an empty function would
        // throw. ASSERT leaves choose only, so the calling test continues and its later checks may
        // fail as well.
        ASSERT_TRUE(e.run);
        e.run();
    }

    Notifications hub;
    WindowServices services;
    QString clipboard = QStringLiteral("old text");
    QList<QUrl> opened;
    QList<std::pair<QString, QVariant>> posts;
    int abouts = 0;
    int quits = 0;
    QList<MenuDef> menus;
};

TEST_F(MenuBarModelTest, DumpMatchesTheMenuBar)
{
    // The export and title lines are generated from the same lists the program offers, so a new
    // format or template needs no edit here. They are indented by four spaces, as children of a
    // submenu, where direct entries have two.
    QString exports;
    for (Exporter::Format f : Exporter::allCases())
        exports += QStringLiteral("    ") + Exporter::rawValue(f) + QStringLiteral("\t\ton\n");
    QString titles;
    for (const TitleTemplate& t : TitleTemplate::all())
        titles += QStringLiteral("    ") + t.name() + QStringLiteral("\t\ton\n");
    // Each entry is a line of title, key and state parted by tabs, so an entry without a key shows
    // two tabs in a row; "---" is a separator and brackets hold a menu's title. Order, spacing and
    // keys are all pinned, so a change to the menus has to be repeated here.
    const QString expected = QStringLiteral("[Tavrix]\n"
                                            "  About KLMR Tavrix\t\ton\n"
                                            "  Visit ")
        + Brand::domain()
        + QStringLiteral("\t\ton\n"
                         "  ---\n"
                         "  Settings…\tCtrl+,\ton\n"
                         "  ---\n"
                         "  Quit Tavrix\tCtrl+Q\ton\n"
                         "[File]\n"
                         "  New Project\tCtrl+N\ton\n"
                         "  Open Project…\tCtrl+O\ton\n"
                         "  ---\n"
                         "  Import Media…\tCtrl+I\ton\n"
                         "  ---\n"
                         "  Save\tCtrl+S\ton\n"
                         "  Save As…\tCtrl+Shift+S\ton\n"
                         "  ---\n"
                         "  Export Movie\t\ton\n")
        + exports
        + QStringLiteral("[Edit]\n"
                         "  Undo\tCtrl+Z\ton\n"
                         "  Redo\tCtrl+Shift+Z\ton\n"
                         "  History…\tCtrl+Y\ton\n"
                         "[Timeline]\n"
                         "  Cut at Playhead (all tracks)\tCtrl+B\ton\n"
                         "  Blade Tool On / Off   (B)\t\ton\n"
                         "  ---\n"
                         "  Add Marker   (M)\t\ton\n"
                         "  Cut at All Markers\tCtrl+Shift+K\ton\n"
                         "  Next Marker\tCtrl+]\ton\n"
                         "  Previous Marker\tCtrl+[\ton\n"
                         "  Clear All Markers\t\ton\n"
                         "  ---\n"
                         "  Go to Timecode…\tCtrl+L\ton\n"
                         "  Next Edit Point   (↓)\t\ton\n"
                         "  Previous Edit Point   (↑)\t\ton\n"
                         "  ---\n"
                         "  Duplicate Clip\tCtrl+D\ton\n"
                         "  Delete Clip\tBackspace\ton\n"
                         "  Ripple Delete Clip\tShift+Backspace\ton\n"
                         "  ---\n"
                         "  Add Video Track\tCtrl+Alt+T\ton\n"
                         "  Add Audio Track\tCtrl+Alt+U\ton\n"
                         "  ---\n"
                         "  Add Title\t\ton\n")
        + titles
        + QStringLiteral("  Add Solid Color\t\ton\n"
                         "  ---\n"
                         "  Zoom In\tCtrl+=\ton\n"
                         "  Zoom Out\tCtrl+-\ton\n"
                         "  Fit Project in Timeline\tShift+Z\ton\n"
                         "  Snapping On / Off\t\ton\n"
                         "  Loop Playback On / Off\t\ton\n"
                         "[Help]\n"
                         "  Tavrix Help\tCtrl+?\ton\n"
                         "  What's New in Version 2\t\ton\n"
                         "  Keyboard Shortcuts\t\ton\n"
                         "  This Computer (Hardware & Speed)\t\ton\n"
                         "  Export Help as Web Page…\t\ton\n"
                         "  ---\n"
                         "  Credits (the secret screen)\t\ton\n"
                         "  ---\n"
                         "  Show Error Log\t\ton\n"
                         "  Copy a Problem Report\t\ton\n");
    // Compared as std::string because gtest prints those readably and shows a line by line
    // difference for long texts.
    EXPECT_EQ(MenuBarModel::dump(menus).toStdString(), expected.toStdString());
}

TEST_F(MenuBarModelTest, TogglesFlipThenSayTheNewState)
{
    // Read from the model instead of assumed, so the test holds for either default. If snapping
    // starts on, the first choice must report snappingOff and the second snappingOn: the entry has
    // to flip the state before it picks the message.
    const bool snapping = model->snapping();
    choose(QStringLiteral("Timeline"), QStringLiteral("Snapping On / Off"));
    EXPECT_EQ(model->status(), snapping ? MenuBarModel::snappingOff : MenuBarModel::snappingOn);
    choose(QStringLiteral("Timeline"), QStringLiteral("Snapping On / Off"));
    EXPECT_EQ(model->snapping(), snapping);
    EXPECT_EQ(model->status(), snapping ? MenuBarModel::snappingOn : MenuBarModel::snappingOff);

    choose(QStringLiteral("Timeline"), QStringLiteral("Loop Playback On / Off"));
    EXPECT_EQ(model->status(), model->loop() ? MenuBarModel::loopOn : MenuBarModel::loopOff);

    // Clears the loop message left by the step above; otherwise the emptiness check below would
    // fail on old text.
    model->setStatus({});
    choose(QStringLiteral("Timeline"), QStringLiteral("Blade Tool On / Off   (B)"));
    EXPECT_TRUE(model->interaction().bladeMode());
    EXPECT_TRUE(model->status().isEmpty()) << "the menu's blade toggle sets no status";
}

TEST_F(MenuBarModelTest, ProblemReportReplacesTheClipboard)
{
    choose(QStringLiteral("Help"), QStringLiteral("Copy a Problem Report"));
    EXPECT_EQ(clipboard, QStringLiteral("REPORT"));
    EXPECT_EQ(model->status(), MenuBarModel::reportCopied);
}

TEST_F(MenuBarModelTest, NotificationsCarryTheirChapters)
{
    choose(QStringLiteral("Help"), QStringLiteral("Tavrix Help"));
    choose(QStringLiteral("Help"), QStringLiteral("Keyboard Shortcuts"));
    choose(QStringLiteral("Edit"), QStringLiteral("History…"));
    choose(QStringLiteral("Timeline"), QStringLiteral("Go to Timecode…"));
    // Stops the test here if a post is missing, since the indexing below would run past the end of
    // the list. The posts are in the order of the four choices above.
    ASSERT_EQ(posts.size(), 4);
    EXPECT_EQ(posts[0].first, QStringLiteral("TavrixHelp"));
    // The general help entry sends no payload at all, an invalid QVariant rather than an empty
    // string; Keyboard Shortcuts sends the chapter's id.
    EXPECT_FALSE(posts[0].second.isValid());
    EXPECT_EQ(posts[1].second.toString(), QStringLiteral("keys"));
    EXPECT_EQ(posts[2].first, QStringLiteral("TavrixHistory"));
    EXPECT_EQ(posts[3].first, QStringLiteral("TavrixTimecode"));
    // These two entries do not go through the hub: the credits entry sets a flag on the model, and
    // the visit entry calls the openUrl service.
    choose(QStringLiteral("Help"), QStringLiteral("Credits (the secret screen)"));
    EXPECT_TRUE(model->showCredits());
    choose(QStringLiteral("Tavrix"), QStringLiteral("Visit ") + Brand::domain());
    EXPECT_EQ(opened, QList<QUrl> {Brand::site()});
}

// "Add Title" lists the built-in templates in order; each entry adds its template's title clip at
// the playhead on the top video track, and "Add Solid Color" a black solid on the bottom video
// track: one undo step each.
TEST_F(MenuBarModelTest, AddTitleAndSolidPutClipsAtThePlayhead)
{
    load(sample());
    model->setPlayhead(2);
    const MenuEntry& sub = find(QStringLiteral("Timeline"), QStringLiteral("Add Title"));
    ASSERT_EQ(sub.kind, MenuEntry::Kind::submenu);
    const QList<TitleTemplate> templates = TitleTemplate::all();
    // Has to be an ASSERT: the loop and the fixed index 2 below rely on both lists having the same
    // length.
    ASSERT_EQ(sub.children.size(), templates.size());
    for (int i = 0; i < templates.size(); ++i)
        EXPECT_EQ(sub.children[i].title, templates[i].name());

    // A copy taken after the load and the playhead move, so the undo check compares against the
    // state just before the entry ran.
    Project before = project();
    const MenuEntry& lowerThird = sub.children[2];
    ASSERT_EQ(lowerThird.title, QStringLiteral("Lower Third"));
    lowerThird.run();
    ASSERT_EQ(clips(0).size(), 1);
    const Clip& title = clips(0)[0];
    EXPECT_EQ(title.kind, Clip::ClipKind::title);
    EXPECT_EQ(title.name, QStringLiteral("Lower Third"));
    // The title data is optional on a clip, so it is tested before the text is read through it.
    ASSERT_TRUE(title.title);
    EXPECT_EQ(title.title->text, QStringLiteral("Name Here\nTitle or role"));
    EXPECT_DOUBLE_EQ(title.start, 2);
    EXPECT_DOUBLE_EQ(title.transform.y.value, -360);
    EXPECT_EQ(model->selection(), Selection::clip(title.id));
    expectOneUndoStepBackTo(before);

    // Loads the sample afresh so that the title placed above cannot influence which track the
    // solid gets.
    load(sample());
    model->setPlayhead(2);
    before = project();
    choose(QStringLiteral("Timeline"), QStringLiteral("Add Solid Color"));
    // Video 1 holds A over the playhead, so the solid goes on the bottom-most free video track,
    // Video 2, and A stays whole.
    ASSERT_EQ(clips(1).size(), 1) << "the bottom video track free at 2 s, Video 2";
    EXPECT_EQ(clips(2), before.tracks[2].clips);
    const Clip& solid = clips(1)[0];
    EXPECT_EQ(solid.kind, Clip::ClipKind::color);
    EXPECT_EQ(solid.name, QStringLiteral("Black solid"));
    EXPECT_EQ(solid.solid, (RGBA {0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(solid.start, 2);
    EXPECT_DOUBLE_EQ(solid.duration, 5);
    // The top track is free at 2 s as well, which is where the title went. That it stays empty
    // shows the solid's track is searched for from the bottom up.
    EXPECT_TRUE(clips(0).isEmpty());
    expectOneUndoStepBackTo(before);
}

// A title added twice from the same entry carries effect instances of its own each time.
TEST_F(MenuBarModelTest, EachTitleFromTheMenuGetsItsOwnEffects)
{
    {
        // The preset library is static state shared by the whole program. The inner block limits
        // the guard's life, so the glow library serves both additions and is replaced by an empty
        // one before the checks, leaving nothing behind for other tests.
        const ScopedSwitch glowLibrary(
            [] {
                TitleTemplate::setPresetLibrary([](const QString&) {
                    EffectInstance glow;
                    glow.engine = QStringLiteral("glow");
                    return std::optional<QList<EffectInstance>> {QList<EffectInstance> {glow}};
                });
            },
            [] { TitleTemplate::setPresetLibrary({}); });
        load(sample());
        // The same entry is run twice on purpose: if its closure handed out one prepared clip,
        // both titles would share their effect ids.
        const MenuEntry& glowing = find(QStringLiteral("Timeline"), QStringLiteral("Add Title")).children[1];
        ASSERT_EQ(glowing.title, QStringLiteral("Glowing Title"));
        glowing.run();
        // Moves the playhead so that the second title finds room on the top track too; the count
        // of two below depends on it.
        model->setPlayhead(6);
        glowing.run();
    }
    ASSERT_EQ(clips(0).size(), 2);
    ASSERT_EQ(clips(0)[0].effects.size(), 1);
    ASSERT_EQ(clips(0)[1].effects.size(), 1);
    EXPECT_NE(clips(0)[0].effects[0].id, clips(0)[1].effects[0].id);
}

TEST_F(MenuBarModelTest, InstalledMenusRunTheirItems)
{
    // A local bar is destroyed before the fixture's members, so its actions do not outlive the
    // model and hub they act on.
    QMenuBar bar;
    MenuBarModel::install(&bar, menus);
    ASSERT_EQ(bar.actions().size(), menus.size());
    // Index 3 follows the order of the dump: Tavrix, File, Edit, Timeline.
    QMenu* timeline = bar.actions()[3]->menu();
    ASSERT_TRUE(timeline);
    QAction* addMarker = nullptr;
    for (QAction* a : timeline->actions())
        if (a->text() == QStringLiteral("Add Marker   (M)"))
            addMarker = a;
    ASSERT_TRUE(addMarker);
    addMarker->trigger();
    EXPECT_EQ(model->markers().size(), 1);

    // In Qt a submenu appears in its parent as an action whose menu() is set, so it is found by
    // text like a plain item.
    QMenu* addTitle = nullptr;
    for (QAction* a : timeline->actions())
        if (a->text() == QStringLiteral("Add Title"))
            addTitle = a->menu();
    ASSERT_TRUE(addTitle);
    ASSERT_EQ(addTitle->actions().size(), TitleTemplate::all().size());
    EXPECT_EQ(addTitle->actions()[0]->text(), QStringLiteral("Big Title"));
    addTitle->actions()[0]->trigger();
    ASSERT_EQ(clips(0).size(), 1);
    EXPECT_EQ(clips(0)[0].title->text, QStringLiteral("BIG TITLE"));
}

// The menu bar belongs to the main window; its command keys reach it from every window of the
// program (the help, the settings, module windows, floating panels), its plain keys only from the
// main window.
TEST_F(MenuBarModelTest, CommandKeysWorkFromEveryWindowAndPlainKeysFromTheMainOne)
{
    // The presence of Ctrl decides: Ctrl+Q, Ctrl+Shift+Z and Ctrl+Alt+T apply to the whole
    // application, while Backspace, Shift+Z and an empty sequence stay with the window. With the
    // wider context, Backspace pressed in another window of the program could delete a clip.
    const struct {
        QKeySequence keys;
        Qt::ShortcutContext context;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Q), Qt::ApplicationShortcut},
        {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), Qt::ApplicationShortcut},
        {QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_T), Qt::ApplicationShortcut},
        {QKeySequence(Qt::Key_Backspace), Qt::WindowShortcut},
        {QKeySequence(Qt::SHIFT | Qt::Key_Z), Qt::WindowShortcut},
        {QKeySequence(), Qt::WindowShortcut},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuBarModel::shortcutContext(c.keys), c.context) << c.keys.toString().toStdString();

    QMenuBar bar;
    MenuBarModel::install(&bar, menus);
    QMap<QString, Qt::ShortcutContext> contexts;
    for (QAction* top : bar.actions())
        for (QAction* a : top->menu()->actions())
            if (!a->shortcut().isEmpty()) {
                // Ties the installed actions to the function checked above, so install cannot
                // follow a rule of its own. The loop covers the direct items of each menu.
                EXPECT_EQ(a->shortcutContext(), MenuBarModel::shortcutContext(a->shortcut()))
                    << a->text().toStdString();
                contexts.insert(a->text(), a->shortcutContext());
            }
    // Named items make sure the loop really saw some shortcuts. A text missing from the map yields
    // the zero value, Qt::WidgetShortcut, which matches neither expectation and so fails.
    EXPECT_EQ(contexts.value(QStringLiteral("Quit Tavrix")), Qt::ApplicationShortcut);
    EXPECT_EQ(contexts.value(QStringLiteral("Undo")), Qt::ApplicationShortcut);
    EXPECT_EQ(contexts.value(QStringLiteral("Delete Clip")), Qt::WindowShortcut);
}

} // namespace
} // namespace tx::test
