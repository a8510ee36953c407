/*
 * Checks the problem report from its single lines up to the whole text. The machine and project
 * lines are compared with exact strings, first from hand-made facts and stats, then from stats
 * counted out of a Project. The last two tests assemble full reports, one through the shared log
 * and one from a log in a temporary folder. The processor level and the project source outlive a
 * single call and also show in ErrorLog's lines, so tests that set them undo it through scope
 * guards.
 */
#include "model/problem_report.h"

#include "model/error_log.h"
#include "model/hardware_profile.h"
#include "model/project.h"
#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

HardwareFacts facts(double memoryGiB)
{
    HardwareFacts f;
    f.modelID = "OptiPlex 7070";
    f.cpuName = "Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz";
    f.physicalCores = 6;
    // The product is cut to whole bytes: 15.9 gives 17072495001, just short of 16 GiB.
    f.memoryBytes = quint64(memoryGiB * double(1ull << 30));
    f.distribution = "Debian GNU/Linux 12 (bookworm)";
    return f;
}

TEST(ProblemReportTest, MachineSummaryLine)
{
    EXPECT_EQ(ProblemReport::machineSummary(facts(16), "1.4"),
        "OptiPlex 7070 · Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz · 6 cores · 16 GB · "
        "Linux Debian GNU/Linux 12 (bookworm) · Tavrix 1.4");
    // The size is cut to whole gigabytes, not rounded: 15.9 has to print as 15, where rounding
    // would give 16.
    EXPECT_TRUE(ProblemReport::machineSummary(facts(15.9), "1.4").contains(" · 15 GB · "));
    EXPECT_TRUE(ProblemReport::machineSummary(facts(16), "").endsWith(" · Tavrix ?"));
}

// The level the run takes stands beside the processor, in the log's start entry and the report.
TEST(ProblemReportTest, MachineSummaryStatesTheProcessorLevel)
{
    EXPECT_EQ(ProblemReport::machineSummary(facts(16), "1.4", "v3 (capped from v4)"),
        "OptiPlex 7070 · Intel(R) Core(TM) i5-8400 CPU @ 2.80GHz · level v3 (capped from v4) · 6 cores · "
        "16 GB · Linux Debian GNU/Linux 12 (bookworm) · Tavrix 1.4");
    // The capture `before` is evaluated while the guard's arguments are built, before the guard
    // can run the first lambda, so it holds the earlier level and not "v3".
    const test::ScopedSwitch level([] { ProblemReport::useCpuLevel("v3"); },
        [before = ProblemReport::cpuLevel()] { ProblemReport::useCpuLevel(before); });
    EXPECT_TRUE(ProblemReport::machineSummary().contains(" · level v3 · "));
    EXPECT_TRUE(ErrorLog::machineSummary().contains(" · level v3 · "));
}

TEST(ProblemReportTest, ProjectSummaryLine)
{
    EXPECT_EQ(ProblemReport::projectSummary(std::nullopt), "no project open");

    // Counts that are not set here must start at zero, and a project without clips still prints a
    // shortest clip of 0.000 s.
    ProblemReport::ProjectStats stats;
    stats.name = "Holiday";
    stats.width = 1920;
    stats.height = 1080;
    stats.fps = 30;
    stats.tracks = 2;
    EXPECT_EQ(ProblemReport::projectSummary(stats),
        "project “Holiday”: 2 tracks, 0 clips (shortest 0.000 s), 0 effects, 0 audio effects, "
        "0 transitions, 0 titles, 0 speed-changed, 0 media, 0.0 s long, 1920x1080 @30 fps");

    // The values are matched to the fields by position, so a reordered struct changes what this
    // line means. 0.4166 rounds to 0.417 and 83.24 to 83.2; nouns stay plural even after a 1.
    stats = {"Mix", 4, 12, 0.4166, 5, 3, 2, 1, 1, 9, 83.24, 3840, 2160, 25};
    EXPECT_EQ(ProblemReport::projectSummary(stats),
        "project “Mix”: 4 tracks, 12 clips (shortest 0.417 s), 5 effects, 3 audio effects, 2 transitions, "
        "1 titles, 1 speed-changed, 9 media, 83.2 s long, 3840x2160 @25 fps");
}

Clip clip(double start, double duration)
{
    Clip c;
    c.start = start;
    c.duration = duration;
    return c;
}

TEST(ProblemReportTest, StatsCountTheActiveSequenceOnly)
{
    Project p;
    p.name = "Trip";
    p.settings.width = 1280;
    p.settings.height = 720;
    p.settings.fps = 25;
    p.media.resize(3);
    p.tracks = {Track {}, Track {}, Track {}};

    Clip a = clip(0, 4); // two effects, one audio effect, a transition, slowed down
    a.effects.resize(2);
    a.audioFX = QList<AudioFX>(1);
    a.transitionIn = TransitionInstance {};
    a.speed = 0.5;
    Clip b = clip(4, 0.25); // a title with an empty audio effect list
    b.kind = Clip::ClipKind::title;
    b.audioFX = QList<AudioFX>();
    Clip c = clip(10, 2.5); // a ramp is a speed change even at speed 1
    c.speedCurve = QList<SpeedPoint>(2);
    // Track 1 stays empty: it counts as a track but must not pull the shortest clip down to 0.
    p.tracks[0].clips = {a, b};
    p.tracks[2].clips = {c};
    p.tracks[2].audioFX = QList<AudioFX>(4); // track effects are not counted

    // Counting these would show at once: the shortest clip would be 0.010 s and the length 150.0
    // s.
    SequenceStore parked; // clips of parked sequences are not counted
    parked.tracks = {Track {}};
    parked.tracks[0].clips = {clip(0, 0.01), clip(50, 100)};
    p.otherSequences = QList<SequenceStore> {parked};

    // The length is the latest clip end, 10 + 2.5 = 12.5, gaps included, and not the 6.75 s the
    // clips add up to. The two speed changes are the clip at 0.5 and the one with a ramp.
    EXPECT_EQ(ProblemReport::projectSummary(ProblemReport::stats(p)),
        "project “Trip”: 3 tracks, 3 clips (shortest 0.250 s), 2 effects, 1 audio effects, 1 transitions, "
        "1 titles, 2 speed-changed, 3 media, 12.5 s long, 1280x720 @25 fps");

    // With no clips left in the open sequence the shortest length has to be 0, not the start value
    // of a minimum search. The parked clips are still in the project and still don't count.
    p.tracks = {Track {}};
    EXPECT_EQ(ProblemReport::stats(p).shortest, 0.0);
    EXPECT_EQ(ProblemReport::stats(p).clips, 0);
}

// The shared log's report, with the project from the source the editor sets.
TEST(ProblemReportTest, SharedReportReadsTheOpenProject)
{
    auto dir = test::makeTempDir();
    const test::EnvironmentSwitch support("TX_SUPPORT_DIR", dir->path().toUtf8());

    EXPECT_EQ(ErrorLog::projectSummary(), "no project open");
    Project project;
    project.name = "Open";
    const Project* open = nullptr;
    // The source captures `open` by reference, so it returns whatever the pointer holds when
    // asked. The guard is declared after the project and the pointer and is therefore destroyed
    // first, which removes the source before they go.
    const test::ScopedSwitch source([&] { ProblemReport::useProjectSource([&] { return open; }); },
        [] { ProblemReport::useProjectSource({}); });
    EXPECT_EQ(ErrorLog::projectSummary(), "no project open"); // the editor model is gone
    open = &project;
    const QString line = ProblemReport::projectSummary(ProblemReport::stats(project));
    EXPECT_EQ(ErrorLog::projectSummary(), line);

    const QString report = ErrorLog::report();
    EXPECT_TRUE(report.startsWith("TAVRIX BY KALMORA · KLMR — PROBLEM REPORT\n"));
    // The leading line break shows that the machine line starts a line of its own; the blank line
    // after the project line parts the header from the log.
    EXPECT_TRUE(report.contains("\n" + ErrorLog::machineSummary() + "\n" + line + "\n\n"));
    EXPECT_TRUE(report.endsWith(ErrorLog::noLogText));
}

TEST(ProblemReportTest, ReportAssemblesHeaderTimeLinesAndLogTail)
{
    // This clock moves only when told to, so the stamp taken below equals the one the report
    // writes.
    ManualClock clock;
    auto dir = test::makeTempDir();
    ErrorLog log(clock, [&] { return dir->filePath("Logs"); });
    const QString stamp = ErrorLog::timestamp(clock.wallNow());

    EXPECT_EQ(ProblemReport::report(std::nullopt, log, "MACHINE"),
        "TAVRIX BY KALMORA · KLMR — PROBLEM REPORT\n" + stamp + "\nMACHINE\nno project open\n\n"
            + ErrorLog::noLogText);

    {
        QFile file(log.filePath());
        // QFile makes no missing folders, so this open succeeds only if Logs exists by now.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // More lines than the 400 compared below, so the report has to drop the oldest ones.
        for (int i = 0; i < 500; ++i)
            file.write("[2026-01-02 03:04:05] INFO    " + QByteArray::number(i) + "\n");
    }
    ProblemReport::ProjectStats stats;
    stats.name = "P";
    const QString report = ProblemReport::report(stats, log, "MACHINE");
    const QString head = "TAVRIX BY KALMORA · KLMR — PROBLEM REPORT\n" + stamp + "\nMACHINE\n"
        + ProblemReport::projectSummary(stats) + "\n\n";
    // The checks after this cut the text at the header's length, which means something only if the
    // header matched.
    ASSERT_TRUE(report.startsWith(head));
    EXPECT_EQ(report.mid(head.size()), log.text(400));
    // 400 lines have 399 breaks between them: the tail ends without a line break.
    EXPECT_EQ(report.mid(head.size()).count('\n'), 399);
}

} // namespace
} // namespace tx
