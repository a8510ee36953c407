/*
 * Drives one Workspace through undocking, docking, the studio and compact modes, saved layouts and
 * the client viewer, and checks each result in window frames, stored settings and status text. The
 * fixture joins the workspace to an in-test settings store, a hand-stepped scheduler and screens,
 * mouse state and prompt answers that a test can change at will. Frames are compared in y-up
 * space, while Qt's own geometry is y-down, so expected values are flipped about the home screen's
 * height of 1080. Work that the workspace puts off happens when a test advances the scheduler,
 * which makes the order of moves, advances and checks part of what is tested.
 */
#include "ui/window/workspace.h"

#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/kit/screen_fit.h"
#include "ui/panels/panel_geometry.h"
#include "ui/window/client_viewer.h"
#include "ui/window/module_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tx {
namespace {

using test::EditorFixture;

// One screen 1920 × 1080 with a 25-point panel at the top: its visible frame is 0, 0, 1920 by
// 1055 in y-up space. A second one, 1280 × 1024, stands to its right.
const ScreenInfo builtInScreen {
    QStringLiteral("Built-in"), QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055)};
// No panel stands on this screen, so its visible frame is the whole frame. Both rectangles are
// y-down, with the top edge level with the home screen's.
const ScreenInfo sideScreen {
    QStringLiteral("Side"), QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 1024)};

// The service lambdas read this object's members and the workspace keeps a pointer to the main
// window, so ws is declared last and goes first; TearDown drops it earlier still.
class StudioTest : public EditorFixture {
protected:
    void SetUp() override
    {
        // The services below take the raw model pointer, so the model has to exist by then. With a
        // null one, undock opens nothing.
        make();
        ws = std::make_unique<Workspace>(defaults);
        Workspace::Services s;
        // Read through this at each call, not copied, so a test may add a screen after SetUp and
        // the workspace sees it at its next question. The mouse state and the prompt's answer work
        // the same way.
        s.screens = [this] { return screens; };
        s.scheduler = &scheduler;
        s.buttonsDown = [this] { return held; };
        s.askSaveName = [this] { return answer; };
        s.model = model.get();
        ws->setServices(s);
        // This is the frame that later tests expect back: x 80 to 1580, and y 80 to 1020 with y
        // up. It is set before setMainWindow hands the window over.
        ws->setFrame(&main, QRectF(80, 80, 1500, 940));
        main.show();
        ws->setMainWindow(&main);
    }
    void TearDown() override { ws.reset(); }

    QRectF frame(Module m) const { return ws->frameOf(ws->window(m)); }
    // The frame as the settings hold it, apart from where the window stands now. The two differ
    // while a resize has not settled. A missing key is read as an empty text.
    QRectF stored(Module m) const
    {
        return PanelGeometry::rectFromText(
            defaults.string(Workspace::moduleFramePrefix + Modules::rawValue(m)).value_or(QString()));
    }
    // A frame (y up) as the arrangement places it: moved so that the window with its frame stays
    // inside the screen's visible area (the offscreen platform draws a thin frame too).
    QRectF framedInside(const QWidget* window, const QRectF& frame) const
    {
        // QRectF's bottom is y plus height, here 1080. The frame is turned y-down, fitted as whole
        // pixels and turned back about the same value. The bar at y 879, height 176, becomes y 25
        // (1080 − 879 − 176), right at the visible area's top, so a drawn window frame has to push
        // it inward.
        const double bottom = builtInScreen.frame.bottom();
        const QRect content = PanelGeometry::flipped(frame, bottom).toRect();
        return PanelGeometry::flipped(
            QRectF(ScreenFit::fitted(content, ScreenFit::decoration(window), builtInScreen.visible.toRect())),
            bottom);
    }
    // Within a point: windows sit on whole pixels.
    static void expectNear(const QRectF& got, const QRectF& want)
    {
        EXPECT_NEAR(got.x(), want.x(), 1) << "x";
        EXPECT_NEAR(got.y(), want.y(), 1) << "y";
        EXPECT_NEAR(got.width(), want.width(), 1) << "width";
        EXPECT_NEAR(got.height(), want.height(), 1) << "height";
    }
    nlohmann::json record(const QString& name) const
    {
        // The lookup by at() throws when the name is not stored, so a record that was never saved
        // fails the test instead of comparing as null.
        return defaults.value(Workspace::workspacesKey).at(name.toStdString());
    }

    Defaults defaults;
    QList<ScreenInfo> screens {builtInScreen};
    bool held = false;
    std::optional<Workspace::SaveAnswer> answer;
    QWidget main;
    std::unique_ptr<Workspace> ws;
};

// The 1055 visible points split into a timeline of half the height, 527.5, a row of 347.5 above it
// and the bar of 176 at the top, with 4 points left between row and bar (527.5 + 347.5 = 875, and
// the bar starts at 879). The row's widths are 22, 54 and 24 percent of 1920.
TEST_F(StudioTest, StudioModeTilesTheScreenUnderTheBarAndCompactModeGoesBack)
{
    ws->studioMode();
    ASSERT_TRUE(ws->isStudio());
    expectNear(frame(Module::timeline), {0, 0, 1920, 527.5});
    expectNear(frame(Module::browser), {0, 527.5, 422.4, 347.5});
    expectNear(frame(Module::viewer), {422.4, 527.5, 1036.8, 347.5});
    expectNear(frame(Module::inspector), {1459.2, 527.5, 460.8, 347.5});
    expectNear(ws->frameOf(&main), framedInside(&main, {0, 879, 1920, 176}));
    EXPECT_EQ(ws->window(Module::viewer)->windowTitle(), QStringLiteral("Tavrix · Viewer"));
    // The stored list has a fixed order, so it can be compared as a list although undocked() gives
    // a set.
    EXPECT_EQ(defaults.stringList(Workspace::undockedKey),
        (QStringList {"browser", "viewer", "inspector", "timeline"}));
    expectNear(stored(Module::viewer), frame(Module::viewer));

    ws->compactMode();
    EXPECT_TRUE(ws->undocked().isEmpty());
    EXPECT_EQ(ws->window(Module::viewer), nullptr);
    expectNear(ws->frameOf(&main), {80, 80, 1500, 940});
}

// With animation on, the arrangement's moves run as animations stepped here by hand: the frames
// the workspace reads and stores are where the moves end, the steps pass between, the last frame
// is exact, and the window system's moves on the way start no dock check.
TEST_F(StudioTest, AnimatedMovesEndExactlyWhereTheyWouldJump)
{
    // Starting from the present services keeps the scheduler, screens and model; a fresh struct
    // would drop them.
    Workspace::Services s = ws->services();
    s.animates = [] { return true; };
    ws->setServices(s);
    ws->undock(Module::viewer);
    ws->window(Module::viewer)->show();
    for (Module m : {Module::browser, Module::inspector, Module::timeline})
        ws->undock(m);
    // The last undock shrinks the main window to the bar inside its own frame, animated.
    QVariantAnimation* move = ws->moving(&main);
    ASSERT_NE(move, nullptr);
    const QRect from = main.geometry();
    // Already the end of the move, though no step has run. The top edge stays at 80 + 940 = 1020,
    // so the bar's y is 1020 − 176 = 844.
    expectNear(ws->frameOf(&main), {80, 844, 1500, 176});
    // Halfway, the real widget must be between the old height of 940 and the bar's 176, which
    // shows that the window itself is moving and has not jumped.
    move->setCurrentTime(Workspace::animationMs / 2);
    EXPECT_LT(main.height(), from.height());
    EXPECT_GT(main.height(), 176);
    move->setCurrentTime(Workspace::animationMs);
    EXPECT_EQ(ws->moving(&main), nullptr);
    // Compared without tolerance in Qt's y-down space: 1080 − 844 − 176 puts the top at 60.
    EXPECT_EQ(main.geometry(), PanelGeometry::flipped(QRectF(80, 844, 1500, 176), 1080).toRect());

    ws->arrangeStudio();
    QWidget* viewer = ws->window(Module::viewer);
    QVariantAnimation* viewerMove = ws->moving(viewer);
    ASSERT_NE(viewerMove, nullptr);
    // Checked before the first step: the settings get the move's end at once, so a stop in
    // mid-animation would not leave a halfway frame stored.
    expectNear(stored(Module::viewer), frame(Module::viewer));
    viewerMove->setCurrentTime(Workspace::animationMs);
    // The late move report is played by hand after the last step. Comparing the count with itself
    // leaves room for timers started for other reasons.
    const std::size_t timers = scheduler.pendingTimers();
    ws->windowDidMove(static_cast<ModuleWindow*>(viewer));
    EXPECT_EQ(scheduler.pendingTimers(), timers) << "the animation's own move started a dock check";
    EXPECT_TRUE(ws->undocked().contains(Module::viewer));

    // Without animation every move lands at once.
    s.animates = [] { return false; };
    ws->setServices(s);
    ws->compactMode();
    EXPECT_EQ(ws->moving(&main), nullptr);
    expectNear(ws->frameOf(&main), {80, 80, 1500, 940});
}

TEST_F(StudioTest, ASecondScreenTakesTheViewer)
{
    screens = {builtInScreen, sideScreen};
    // The viewer fills the side screen less 20 points on each side: x 1920 + 20, y 56 + 20, width
    // 1280 − 40, height 1024 − 40. The browser's tile on the home screen stays as it is with one
    // screen.
    ws->studioMode();
    // The side screen is 1024 high against the home's 1080: y up puts its bottom at 56.
    expectNear(frame(Module::viewer), {1940, 76, 1240, 984});
    expectNear(frame(Module::browser), {0, 527.5, 422.4, 347.5});
}

// The main window shrinks when the last of the four modules leaves it, and docking a single one
// brings back the full frame. The compact frame must therefore be remembered from before the
// shrinking.
TEST_F(StudioTest, UndockingOneByOneShrinksTheMainWindowToTheBarInItsOwnFrame)
{
    ws->undock(Module::viewer);
    EXPECT_EQ(ws->compactFrame(), QRectF(80, 80, 1500, 940));
    for (Module m : {Module::browser, Module::inspector, Module::timeline})
        ws->undock(m);
    expectNear(ws->frameOf(&main), {80, 844, 1500, 176});
    ws->dock(Module::timeline);
    expectNear(ws->frameOf(&main), {80, 80, 1500, 940});
    EXPECT_FALSE(ws->isStudio());
}

TEST_F(StudioTest, TimelineWindowKeepsItsLeastHeight)
{
    // The case with no stored value has to run first: the later ones write the key and nothing
    // removes it. Unset counts as docked. A docked mixer raises the asked height of 300 to 458
    // while the bottom edge stays at y 100; an undocked one leaves 300.
    const struct {
        std::optional<bool> mixerDocked;
        double height;
    } cases[] = {{std::nullopt, 458}, {true, 458}, {false, 300}};
    for (const auto& c : cases) {
        if (c.mixerDocked)
            defaults.setBool(Workspace::mixerDockedKey, *c.mixerDocked);
        ws->undock(Module::timeline, QRectF(100, 100, 1200, 300));
        expectNear(frame(Module::timeline), {100, 100, 1200, c.height});
        // Docked again so that the next round opens the window anew under its own mixer setting.
        ws->dock(Module::timeline);
    }
}

TEST_F(StudioTest, AFrameOffEveryScreenGivesWayToTheDefault)
{
    // Written before the undock, which is when a stored frame is looked up. At 5000, 5000 it
    // touches none of the screens.
    defaults.setString(
        Workspace::moduleFramePrefix + QStringLiteral("browser"), "{{5000, 5000}, {300, 300}}");
    ws->undock(Module::browser);
    // The default frame on the home screen's visible frame: x 30, y midY − 250.
    expectNear(frame(Module::browser), {30, 277.5, 380, 560});
}

TEST_F(StudioTest, DroppingAWindowOnTheMainWindowDocksItOnceTheMovesStop)
{
    // Starts to the right of the main window, whose right edge is at 1580, so that opening it is
    // no drop.
    ws->undock(Module::viewer, QRectF(1600, 100, 300, 300));
    QWidget* viewer = ws->window(Module::viewer);
    // Its title bar's middle over the main window, the button still held: no dock yet.
    held = true;
    ws->setFrame(viewer, QRectF(600, 500, 300, 300));
    // Longer than the 0.45 s delay, so it is the held button, not a check still to come, that
    // keeps the window undocked.
    scheduler.advance(0.5);
    EXPECT_FALSE(ws->isDocked(Module::viewer));
    // Moves within 0.45 s run one check, from the last move.
    held = false;
    ws->setFrame(viewer, QRectF(610, 500, 300, 300));
    scheduler.advance(0.3);
    ws->setFrame(viewer, QRectF(620, 500, 300, 300));
    // 0.6 s after the first of these two moves but 0.3 s after the second. A delay counted from
    // the first would have docked the window by now. The next 0.2 s makes 0.5 s since the last
    // move, and the check runs.
    scheduler.advance(0.3);
    EXPECT_FALSE(ws->isDocked(Module::viewer));
    EXPECT_EQ(scheduler.pendingTimers(), 1u);
    scheduler.advance(0.2);
    EXPECT_TRUE(ws->isDocked(Module::viewer));
}

TEST_F(StudioTest, OnlyTheLowerPartOverTheMainWindowDoesNotDock)
{
    ws->undock(Module::viewer, QRectF(1600, 100, 300, 300));
    // The window's top edge (and its title bar) above the main window's, at 1020 and more.
    ws->setFrame(ws->window(Module::viewer), QRectF(600, 900, 300, 300));
    // Well past the 0.45 s delay, so the check has had its chance. The window spans y 900 to 1200
    // and overlaps the main window by its lowest 120 points, which is not enough.
    scheduler.advance(1);
    EXPECT_FALSE(ws->isDocked(Module::viewer));
}

TEST_F(StudioTest, ClosingAModuleWindowDocksItUnlessQuitting)
{
    ws->studioMode();
    ws->window(Module::browser)->close();
    EXPECT_TRUE(ws->isDocked(Module::browser));
    // With one module docked again, the main window needs its full frame, not the bar.
    expectNear(ws->frameOf(&main), {80, 80, 1500, 940});
    // From here on a closing window counts as part of the quit: it stays in the undocked list, so
    // the next launch can reopen it.
    ws->appWillTerminate();
    ws->window(Module::viewer)->close();
    EXPECT_FALSE(ws->isDocked(Module::viewer));
    EXPECT_EQ(defaults.stringList(Workspace::undockedKey), (QStringList {"viewer", "inspector", "timeline"}));
}

// The first size, 420 × 520, is not stored after 0.2 s, and the second is stored within 0.31 s of
// its resize. Storing at every step would fail the check in between.
TEST_F(StudioTest, ResizesAreStoredOnceTheySettle)
{
    ws->undock(Module::inspector, QRectF(100, 100, 400, 500));
    ws->window(Module::inspector)->resize(420, 520);
    scheduler.advance(0.2);
    ws->window(Module::inspector)->resize(440, 540);
    EXPECT_EQ(stored(Module::inspector).size(), QSizeF(400, 500));
    scheduler.advance(0.31);
    EXPECT_EQ(stored(Module::inspector).size(), QSizeF(440, 540));
}

TEST_F(StudioTest, TheHiddenInspectorComesBackWithItsKey)
{
    ws->setInspectorHidden(true);
    ws->undock(Module::inspector);
    // Undocking a hidden inspector still creates its window, but does not show it.
    EXPECT_FALSE(ws->window(Module::inspector)->isVisible());
    ws->dock(Module::inspector);
    // One toggle on a docked, hidden inspector does two things: it clears the hidden flag and
    // opens the window.
    ws->toggle(Module::inspector);
    EXPECT_FALSE(ws->inspectorHidden());
    EXPECT_TRUE(ws->window(Module::inspector)->isVisible());
    ws->setInspectorHidden(true);
    EXPECT_FALSE(ws->window(Module::inspector)->isVisible());
}

TEST_F(StudioTest, ResetForgetsFramesAndPutsTheMainWindowThirtyPointsIn)
{
    int panelResets = 0;
    Workspace::Services s = ws->services();
    s.resetPanelPositions = [&] { ++panelResets; };
    ws->setServices(s);
    ws->studioMode();
    ws->setInspectorHidden(true);
    ws->resetLayout();
    EXPECT_TRUE(ws->undocked().isEmpty());
    EXPECT_FALSE(ws->inspectorHidden());
    for (Module m : Modules::allCases())
        EXPECT_FALSE(defaults.contains(Workspace::moduleFramePrefix + Modules::rawValue(m)));
    // The size is that of the compact frame from before studio mode, not of the bar. The corner is
    // 30 points in from the visible area's left and bottom edges.
    expectNear(ws->frameOf(&main), {30, 30, 1500, 940});
    EXPECT_EQ(panelResets, 1);
}

TEST_F(StudioTest, AnOverlayEnlargesTheBarAndArrangeLeavesItAlone)
{
    ws->studioMode();
    ws->makeRoom(true);
    // Centred in the visible area: (1920 − 1100) / 2 = 410 and (1055 − 720) / 2 = 167.5. Arranging
    // must not shrink the window while an overlay needs the room; makeRoom(false) gives the bar
    // back.
    expectNear(ws->frameOf(&main), {410, 167.5, 1100, 720});
    ws->arrangeStudio();
    expectNear(ws->frameOf(&main), {410, 167.5, 1100, 720});
    ws->makeRoom(false);
    expectNear(ws->frameOf(&main), framedInside(&main, {0, 879, 1920, 176}));
}

TEST_F(StudioTest, RestoreReopensTheUndockedListAndArrangesOnlyTheFirstStudioLaunch)
{
    // A name that is no module is passed over without stopping the rest of the list.
    defaults.setStringList(Workspace::undockedKey, {"viewer", "Mixer", "timeline"});
    ws->restore();
    EXPECT_EQ(ws->undocked(), (QSet<Module> {Module::viewer, Module::timeline}));

    // A studio launch with frames of the user's own: the first one arranges, later ones do not.
    ws.reset();
    for (Module m : Modules::allCases())
        defaults.setString(Workspace::moduleFramePrefix + Modules::rawValue(m), "{{200, 200}, {600, 500}}");
    defaults.setStringList(Workspace::undockedKey, {"browser", "viewer", "inspector", "timeline"});
    for (bool first : {true, false}) {
        ws = std::make_unique<Workspace>(defaults);
        Workspace::Services s;
        s.screens = [this] { return screens; };
        s.scheduler = &scheduler;
        s.model = model.get();
        ws->setServices(s);
        ws->setMainWindow(&main);
        ws->restore();
        // Runs what restore put off, so that the checks see the finished launch.
        scheduler.runPending();
        EXPECT_EQ(defaults.boolValue(Workspace::studioLayoutKey), true);
        // The first launch arranges; the next finds the viewer where the quit left it.
        if (first)
            expectNear(frame(Module::viewer), {422.4, 527.5, 1036.8, 347.5});
        else
            expectNear(frame(Module::viewer), {300, 100, 700, 400});
        expectNear(ws->frameOf(&main), framedInside(&main, {0, 879, 1920, 176}));
        if (first) {
            // The scheduler does not advance between this move and the quit, yet the next launch
            // must find 300, 100, 700, 400. The studio flag in the settings, already true by then,
            // keeps that launch from arranging again.
            ws->setFrame(ws->window(Module::viewer), QRectF(300, 100, 700, 400));
            ws->appWillTerminate();
            ws.reset();
        }
    }
}

TEST_F(StudioTest, TheStartupLayoutOpensAfterAMomentAndADeletedOneFallsBack)
{
    ws->undock(Module::viewer, QRectF(300, 300, 600, 400));
    ws->saveWorkspace(QStringLiteral("Viewer"));
    ws->setStartupWorkspace(QStringLiteral("Viewer"));
    ws->dock(Module::viewer);
    ws->restore();
    // Restore only schedules the startup layout; the viewer opens once the scheduler has advanced.
    EXPECT_TRUE(ws->isDocked(Module::viewer));
    scheduler.advance(0.3);
    EXPECT_FALSE(ws->isDocked(Module::viewer));
    EXPECT_EQ(model->status(), QStringLiteral("Layout \"Viewer\" loaded."));

    ws->dock(Module::viewer);
    defaults.setValue(Workspace::workspacesKey, nlohmann::json::object()); // removed behind our back
    ws = std::make_unique<Workspace>(defaults);
    // Filled by position: the screens are first, the scheduler second and the model ninth. Adding
    // or moving a field in Services shifts these values.
    ws->setServices(Workspace::Services {
        [this] { return screens; }, &scheduler, {}, {}, {}, {}, {}, {}, model.get(), {}});
    ws->setMainWindow(&main);
    defaults.setStringList(Workspace::undockedKey, {"timeline"});
    ws->restore();
    // With the startup layout gone, restore uses the undocked list, and does so at once, without a
    // step of the scheduler.
    EXPECT_FALSE(ws->isDocked(Module::timeline));
    EXPECT_EQ(ws->startupWorkspace(), QStringLiteral("Viewer")); // skipped, and kept
}

TEST_F(StudioTest, SavingWritesTheRecordAndTrimsTheName)
{
    defaults.setNumber(QStringLiteral("tx.browserW"), 330);
    // The sum is not exactly 0.3. The record must hold all the digits needed to read the same
    // double back, while 330 is written with its decimal part as 330.0.
    defaults.setNumber(QStringLiteral("tx.splitFrac"), 0.1 + 0.2);
    ws->undock(Module::viewer, QRectF(300, 300, 600, 400));
    ws->saveWorkspace(QStringLiteral("  Editing \t"));
    EXPECT_EQ(ws->workspaceNames(), QStringList {"Editing"});
    EXPECT_EQ(model->status(), QStringLiteral("Saved the workspace \"Editing\"."));
    const nlohmann::json r = record(QStringLiteral("Editing"));
    EXPECT_EQ(r.at("undocked"), "viewer");
    EXPECT_EQ(r.at("inspectorHidden"), "0");
    EXPECT_EQ(r.at("main"), "{{80, 80}, {1500, 940}}");
    EXPECT_EQ(r.at("viewer"), "{{300, 300}, {600, 400}}");
    EXPECT_EQ(r.at("tx.browserW"), "330.0");
    EXPECT_EQ(r.at("tx.splitFrac"), "0.30000000000000004");
    // A setting that has no value gets no entry, not a zero.
    EXPECT_FALSE(r.contains("tx.inspectorW"));

    // Blanks only: nothing stored, nothing said. Load and delete do not trim.
    model->setStatus(QString());
    ws->saveWorkspace(QStringLiteral("   "));
    EXPECT_EQ(ws->workspaceNames(), QStringList {"Editing"});
    EXPECT_EQ(model->status(), QString());
    ws->loadWorkspace(QStringLiteral(" Editing"));
    EXPECT_EQ(model->status(), QString());
    ws->deleteWorkspace(QStringLiteral("Editing "));
    EXPECT_EQ(ws->workspaceNames(), QStringList {"Editing"});
}

TEST_F(StudioTest, TheStoredLayoutsAreKeptByteForByte)
{
    defaults.setNumber(QStringLiteral("tx.inspectorW"), 1e21);
    defaults.setNumber(QStringLiteral("tx.splitFrac"), 0.25);
    // A text where a number belongs: the key is missing from both records below.
    defaults.setString(QStringLiteral("tx.browserW"), QStringLiteral("wide"));
    ws->undock(Module::timeline, QRectF(10.5, 20, 800, 500));
    ws->setInspectorHidden(true);
    ws->saveWorkspace(QString::fromUtf8("Caf\xC3\xA9 \"2\""));
    // The timeline is already open and keeps its frame, while the other three get their tiles.
    // Studio mode also shows the inspector again, so this record says 0 where the first says 1.
    ws->studioMode();
    ws->saveWorkspace(QStringLiteral("All"));
    // Keys come out sorted, so "All" precedes the name saved earlier. Frames are whole points:
    // 10.5 becomes 11, and the browser's y of 527.5 and height of 347.5 become 527 and 348.
    EXPECT_EQ(defaults.value(Workspace::workspacesKey).dump(),
        R"({"All":{"browser":"{{0, 527}, {422, 348}}","inspector":"{{1459, 527}, {461, 348}}",)"
        R"("inspectorHidden":"0","main":"{{80, 80}, {1500, 940}}","timeline":"{{11, 20}, {800, 500}}",)"
        R"("tx.inspectorW":"1e+21","tx.splitFrac":"0.25","undocked":"browser,viewer,inspector,timeline",)"
        R"("viewer":"{{422, 527}, {1037, 348}}"},"Café \"2\"":{"inspectorHidden":"1",)"
        R"("main":"{{80, 80}, {1500, 940}}","timeline":"{{11, 20}, {800, 500}}","tx.inspectorW":"1e+21",)"
        R"("tx.splitFrac":"0.25","undocked":"timeline"}})");
}

TEST_F(StudioTest, SavingInStudioModeKeepsTheWayBackAsMain)
{
    ws->studioMode();
    ws->saveWorkspace(QStringLiteral("Studio"));
    EXPECT_EQ(record(QStringLiteral("Studio")).at("main"), "{{80, 80}, {1500, 940}}");
    EXPECT_EQ(record(QStringLiteral("Studio")).at("undocked"), "browser,viewer,inspector,timeline");

    // From compact mode the layout opens the four windows at their frames and shrinks the main
    // window to the bar at the top of its current frame.
    ws->compactMode();
    ws->setFrame(&main, QRectF(100, 50, 1400, 900));
    ws->loadWorkspace(QStringLiteral("Studio"));
    EXPECT_TRUE(ws->isStudio());
    expectNear(frame(Module::viewer), {422.4, 527.5, 1036.8, 347.5});
    // The bar takes the top of the present frame: 50 + 900 − 176 = 774. The way back, however,
    // comes from the record's main entry, not from the frame at 100, 50.
    expectNear(ws->frameOf(&main), {100, 774, 1400, 176});
    EXPECT_EQ(ws->compactFrame(), QRectF(80, 80, 1500, 940));
    EXPECT_EQ(model->status(), QStringLiteral("Layout \"Studio\" loaded."));
}

TEST_F(StudioTest, LoadingReadsTheRecordTolerantly)
{
    // Both are absent from the record's list, so loading has to dock them.
    ws->undock(Module::browser);
    ws->undock(Module::inspector);
    nlohmann::json store = nlohmann::json::object();
    // The list has an empty entry and an unknown name, both skipped, and the timeline opens
    // without a frame of its own. A number counts only if the whole text is one: the leading blank
    // and the trailing x leave those two keys unset.
    store["Mixed"] = {{"undocked", "viewer,,timeline,Mixer"}, {"main", "{{60, 70}, {1300, 800}}"},
        {"viewer", "{{400, 300}, {500, 400}}"}, {"tx.splitFrac", "0.6"}, {"tx.browserW", " 300"},
        {"tx.inspectorW", "280x"}};
    defaults.setValue(Workspace::workspacesKey, store);
    ws->loadWorkspace(QStringLiteral("Mixed"));
    EXPECT_EQ(ws->undocked(), (QSet<Module> {Module::viewer, Module::timeline}));
    expectNear(frame(Module::viewer), {400, 300, 500, 400});
    expectNear(ws->frameOf(&main), {60, 70, 1300, 800});
    EXPECT_FALSE(ws->inspectorHidden()); // missing: shown
    EXPECT_EQ(defaults.number(QStringLiteral("tx.splitFrac")), 0.6);
    EXPECT_FALSE(defaults.contains(QStringLiteral("tx.browserW")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("tx.inspectorW")));
    // An unknown name changes nothing.
    ws->loadWorkspace(QStringLiteral("Nowhere"));
    EXPECT_EQ(ws->undocked(), (QSet<Module> {Module::viewer, Module::timeline}));
}

TEST_F(StudioTest, DeletingTheStartupLayoutClearsTheChoice)
{
    ws->saveWorkspace(QStringLiteral("A"));
    ws->saveWorkspace(QStringLiteral("B"));
    ws->setStartupWorkspace(QStringLiteral("B"));
    ws->deleteWorkspace(QStringLiteral("A"));
    EXPECT_EQ(ws->startupWorkspace(), QStringLiteral("B"));
    ws->deleteWorkspace(QStringLiteral("B"));
    EXPECT_EQ(ws->startupWorkspace(), std::nullopt);
    // The key itself is removed, so no empty choice stays behind in the settings.
    EXPECT_FALSE(defaults.contains(Workspace::startupKey));
    EXPECT_TRUE(ws->workspaceNames().isEmpty());
}

TEST_F(StudioTest, ThePromptSavesAndMayChooseTheLayoutForEveryLaunch)
{
    // The cases build on one another, so the last expects "Color" as well. No answer and a blank
    // name both store nothing, and the blank one does not become the startup choice although it
    // asks to.
    const struct {
        std::optional<Workspace::SaveAnswer> answer;
        QStringList names;
        std::optional<QString> startup;
    } cases[] = {
        {std::nullopt, {}, std::nullopt},
        {Workspace::SaveAnswer {QStringLiteral("  "), true}, {}, std::nullopt},
        {Workspace::SaveAnswer {QStringLiteral(" Color "), false}, {"Color"}, std::nullopt},
        {Workspace::SaveAnswer {QStringLiteral("Grade"), true}, {"Color", "Grade"}, QStringLiteral("Grade")},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        ws->promptSave();
        EXPECT_EQ(ws->workspaceNames(), c.names);
        EXPECT_EQ(ws->startupWorkspace(), c.startup);
    }
}

TEST_F(StudioTest, TheClientViewerIsOneWindowOnTheScreenChosenLast)
{
    screens = {builtInScreen, sideScreen};
    ws->openClientViewer(builtInScreen);
    ws->openClientViewer(sideScreen);
    // Carries out pending deleteLater calls, so that a replaced window waiting to be deleted is
    // not counted among the top-level widgets.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ClientViewer*>(w))
            ++open;
    EXPECT_EQ(open, 1);
    ASSERT_TRUE(ws->clientViewerOpen());
    EXPECT_EQ(ws->clientWindow()->geometry(), QRect(1920, 0, 1280, 1024));
    EXPECT_TRUE(ws->clientWindow()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Client viewer is on Side. Press Esc there (or Window › Close Client Viewer) to close it."));
}

TEST_F(StudioTest, EscADoubleClickOrTheMenuClosesTheClientViewer)
{
    for (int way = 0; way < 3; ++way) {
        ws->openClientViewer(builtInScreen);
        QWidget* w = ws->clientWindow();
        if (way == 0) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
        } else if (way == 1) {
            QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &twice);
        } else {
            ws->closeClientViewer();
        }
        EXPECT_FALSE(ws->clientViewerOpen()) << way;
        // The closed window is deleted before the next round opens another; w must not be used
        // after this.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(StudioTest, WithoutAnEditorModelNothingOpens)
{
    // Opened first on purpose: the check below then also shows that a viewer already open does not
    // outlast the loss of the model.
    ws->openClientViewer(builtInScreen);
    Workspace::Services s = ws->services();
    s.model = nullptr;
    ws->setServices(s);
    ws->openClientViewer(builtInScreen);
    EXPECT_FALSE(ws->clientViewerOpen());
    ws->undock(Module::viewer);
    EXPECT_TRUE(ws->isDocked(Module::viewer));
}

} // namespace
} // namespace tx
