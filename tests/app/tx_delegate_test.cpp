/*
 * Drives TXDelegate with fake services that record what it calls, so opening files, launching,
 * quitting and the audio watchdog are checked without windows or sound. The fixture fills a Setup,
 * each test may alter it before building a delegate from it, and the order of calls is read back
 * from the shared steps list. Time moves only when a test advances the clock and then runs the
 * scheduler's pending timers.
 */
#include "tx_delegate.h"

#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx::test {
namespace {

// The paths are only compared or passed to a fake import, so no such files need exist.
QList<QUrl> files(std::initializer_list<const char*> names)
{
    QList<QUrl> urls;
    for (const char* n : names)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/media/") + QString::fromUtf8(n)));
    return urls;
}

struct RouteCase {
    const char* name;
    QList<QUrl> urls;
    std::optional<QUrl> project;
    // Expected to be empty whenever a project is chosen, even if media stood in the list.
    QList<QUrl> imports;
};

class OpenRouting : public ::testing::TestWithParam<RouteCase> { };

TEST_P(OpenRouting, FirstProjectWinsElseEverythingIsImported)
{
    const RouteCase& c = GetParam();
    const TXDelegate::Route r = TXDelegate::route(c.urls);
    EXPECT_EQ(r.project, c.project);
    EXPECT_EQ(r.imports, c.imports);
}

// In the first case b.tavrix is chosen because it precedes c.tavrix; a.mov and c.tavrix are then
// in neither result. The match is case-sensitive, so x.TAVRIX goes to the imports.
INSTANTIATE_TEST_SUITE_P(TXDelegate, OpenRouting,
    ::testing::Values(RouteCase {"project_among_media", files({"a.mov", "b.tavrix", "c.tavrix"}),
                          files({"b.tavrix"}).front(), {}},
        RouteCase {"capital_extension_is_media", files({"x.TAVRIX"}), std::nullopt, files({"x.TAVRIX"})},
        RouteCase {"media_only", files({"a.mov", "b.wav"}), std::nullopt, files({"a.mov", "b.wav"})},
        RouteCase {"nothing", {}, std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

class TXDelegateTest : public EditOps {
protected:
    void SetUp() override
    {
        // Appends rather than replaces, so a test that opens files twice must clear the list in
        // between.
        hooks.importMedia = [this](EditorModel&, const QList<QUrl>& urls, bool place, auto) {
            imports.append(urls);
            placed = place;
        };
        make();
        setup.scheduler = &scheduler;
        setup.log = &log;
        setup.model = model.get();
        setup.quit = [this] { steps.append("quit"); };
        setup.installKeyMonitor = [this] { steps.append("keys"); };
        setup.workspaceWillTerminate = [this] { steps.append("workspace"); };
        // The note count is taken at the moment of the flush, which lets the recorded text show
        // whether the closing note was written before it.
        setup.flushSession
            = [this] { steps.append(QStringLiteral("flush after %1 notes").arg(session.notes.size())); };
        setup.audio.anyPoisoned = [this] { return poisoned; };
        setup.audio.rebuildTaps = [this] { ++rebuilds; };
        // The two unnamed counters are left as the caller set them.
        setup.audio.takeReading = [this](long long& taps, long long& callbacks, long long&, long long&,
                                      double& worst, double& peak) {
            ++readings;
            taps = 2;
            callbacks = 94;
            worst = 1.25;
            peak = 0.5;
        };
    }

    TXDelegate::Setup setup;
    QList<QUrl> imports;
    bool placed = false;
    QStringList steps;
    bool poisoned = false;
    int rebuilds = 0;
    int readings = 0;
};

TEST_F(TXDelegateTest, OpeningMediaImportsOntoTheTimeline)
{
    TXDelegate delegate(setup);
    delegate.openFiles(files({"a.mov", "x.TAVRIX"}));
    EXPECT_EQ(imports, files({"a.mov", "x.TAVRIX"}));
    EXPECT_TRUE(placed);
    // Without this the import above would still be in the list and hide whether the second call
    // added anything.
    imports.clear();
    delegate.openFiles(files({"a.mov", "b.tavrix"}));
    EXPECT_TRUE(imports.isEmpty()) << "a project in the list: the media are ignored";
}

TEST_F(TXDelegateTest, QuitSavesTheWorkspaceThenNotesAndFlushesTheSession)
{
    TXDelegate delegate(setup);
    ASSERT_TRUE(delegate.launch());
    const std::size_t notesBefore = session.notes.size();
    delegate.willTerminate();
    // With 3 notes before quitting, the text must read "flush after 4 notes"; a flush ahead of the
    // note would give 3.
    EXPECT_EQ(steps,
        (QStringList {"keys", "workspace", QStringLiteral("flush after %1 notes").arg(notesBefore + 1)}));
}

TEST_F(TXDelegateTest, DuplicateCopyQuitsWithoutKeysOrSession)
{
    setup.anotherCopyRuns = [] { return true; };
    TXDelegate delegate(setup);
    EXPECT_FALSE(delegate.launch());
    EXPECT_TRUE(delegate.isDuplicateCopy());
    const std::size_t notesBefore = session.notes.size();
    delegate.willTerminate();
    // "quit" comes from the refused launch and "workspace" from willTerminate; neither "keys" nor
    // a flush may appear.
    EXPECT_EQ(steps, (QStringList {"quit", "workspace"}));
    EXPECT_EQ(session.notes.size(), notesBefore);
}

TEST_F(TXDelegateTest, WatchdogReadsEveryTickAndLogsOnlyWhilePlaying)
{
    TXDelegate delegate(setup);
    delegate.launch();
    // Each advance of 2 seconds followed by runPending yields one reading, hence two in all.
    clock.advance(2.0);
    scheduler.runPending();
    clock.advance(2.0);
    scheduler.runPending();
    EXPECT_EQ(readings, 2);
    EXPECT_FALSE(logText().contains(QStringLiteral("taps "))) << "stopped: nothing logged";
}

TEST_F(TXDelegateTest, TheWatchdogStopsWithTheDelegate)
{
    const std::size_t before = scheduler.pendingTimers();
    {
        TXDelegate delegate(setup);
        delegate.launch();
        delegate.launch();
        EXPECT_EQ(scheduler.pendingTimers(), before + 1) << "a second launch runs one watchdog, not two";
    }
    // A timer left behind would call into the destroyed delegate.
    ASSERT_EQ(scheduler.pendingTimers(), before);
    // Long enough for two ticks, had the timer survived.
    clock.advance(4.0);
    scheduler.runPending();
    EXPECT_EQ(readings, 0);
}

TEST_F(TXDelegateTest, PoisonedTapsAreRebuiltTwentyTimesPerRun)
{
    poisoned = true;
    TXDelegate delegate(setup);
    // The rebuild hook leaves the poisoned flag set, so every tick finds a reason to rebuild and
    // only the limit stops the 21st. Ticks are called directly, with no launch or clock.
    for (int i = 0; i < 21; ++i)
        delegate.watchdogTick();
    EXPECT_EQ(rebuilds, 20);
    EXPECT_EQ(delegate.fxRebuilds(), 20);
    EXPECT_EQ(logText().count(TXDelegate::rebuiltMessage), 20);
}

TEST(TXDelegateHealth, LineFormat)
{
    // The worst time 1.26 is rounded to 1.3, and a peak of 0.5 gives 20·log10(0.5) ≈ -6 dB.
    EXPECT_EQ(TXDelegate::healthLine(2, 94, 1, 3, 1.26, 0.5).toStdString(),
        "taps 2 · buffers 94 · starved 1 · late 3 · worst 1.3 ms · loudest -6 dB");
    // Silence has no finite level in decibels, so a peak of 0 is shown as -120.
    EXPECT_TRUE(TXDelegate::healthLine(0, 0, 0, 0, 0, 0).endsWith(QStringLiteral("loudest -120 dB")));
}

} // namespace
} // namespace tx::test
