/*
 * Checks the renders behind reversed copies, smooth slow motion and still frames, at three depths.
 * Plain text tests cover names, tags and argument lists; a shell script in place of ffmpeg logs
 * its arguments and fakes progress, failure, crash or a hang; the last group runs the real program
 * on short generated movies and measures the files. A render reports through a callback, so a test
 * starts it and then runs the event loop until the callback has set a flag. The script is steered
 * by environment variables, which must be set before the render starts because the child process
 * inherits them then.
 */
#include "platform/media/asset.h"
#include "support/scoped_settings.h"
#include "support/test_support.h"
#include "tools/speed/speed_render.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tx::test {

namespace {

// Runs the event loop until the flag is set; false after a generous bound.
bool waitFor(const bool& flag, int ms = 120000)
{
    // The flag comes by reference because a callback run inside processEvents sets it; a copy
    // would stay false until the deadline. The result is the flag itself, so an end reported in
    // the last pass still counts.
    QDeadlineTimer deadline(ms);
    while (!flag && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return flag;
}

// A stand-in for the ffmpeg program: appends its arguments to $STUB_LOG (one a line, then
// "--end--"), copies a concat list it is given there too, reports $STUB_US microseconds of
// progress and writes its last argument (a copy of the movie $STUB_MOVIE when set). It fails like the program
// on an output naming $STUB_FAIL_ON, crashes with $STUB_CRASH and waits forever with $STUB_WAIT.
const char* stubScript = R"(#!/bin/sh
{ for a in "$@"; do printf '%s\n' "$a"; done; echo "--end--"; } >> "$STUB_LOG"
last=""; prev=""; input=""
for a in "$@"; do
  if [ "$prev" = "-i" ]; then input="$a"; fi
  prev="$a"; last="$a"
done
case "$input" in *list.txt) { cat "$input"; echo; echo "--list--"; } >> "$STUB_LOG";; esac
if [ -n "$STUB_FAIL_ON" ]; then
  case "$last" in *"$STUB_FAIL_ON"*) echo "frame=1" >&2; echo "Invalid data found when processing input" >&2; exit 1;; esac
fi
if [ -n "$STUB_CRASH" ]; then kill -SEGV $$; fi
if [ -n "$STUB_WAIT" ]; then exec sleep 600; fi
echo "out_time_us=$STUB_US"
echo "progress=end"
if [ -n "$STUB_MOVIE" ]; then cp "$STUB_MOVIE" "$last"; else printf 'movie' > "$last"; fi
exit 0
)";

// Each test gets its own folder with the script, its log and an empty output folder, so runs and
// leftovers can be counted from zero. The movie the script hands out is made once for the whole
// suite.
class SpeedRenderStub : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Released into a raw static pointer so that the folder outlives the single tests;
        // deleting it in TearDownTestSuite removes it from disk.
        movies = makeTempDir().release();
        movie = movies->filePath(QStringLiteral("rendered.mov"));
        ASSERT_TRUE(makeMedia(movie, {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=10:duration=0.5"}));
    }
    static void TearDownTestSuite()
    {
        delete movies;
        movies = nullptr;
    }
    void SetUp() override
    {
        dir = makeTempDir();
        const QString stub = dir->filePath(QStringLiteral("ffmpeg-stub"));
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stubScript);
        // Closed before the first run, so that the whole script is on disk when it is started; the
        // owner's execute bit lets it run as a program.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        log = dir->filePath(QStringLiteral("argv.log"));
        folder = dir->filePath(QStringLiteral("Converted"));
        QDir().mkpath(folder);
        // The path is captured by value because `stub` is a local that is gone when the test body
        // runs; the folder is read from the member at the time of the call.
        setup.program = [stub] { return std::optional<QString>(stub); };
        setup.folder = [this] { return folder; };
        // An unusual count that the argument checks can find again as "-threads 3".
        setup.threads = 3;
        // The stub's variables, each back as it was after the test, with what a test sets between.
        const std::pair<const char*, std::optional<QByteArray>> variables[] {{"STUB_LOG", log.toUtf8()},
            {"STUB_US", QByteArray("1000000")}, {"STUB_MOVIE", movie.toUtf8()},
            {"STUB_FAIL_ON", std::nullopt}, {"STUB_CRASH", std::nullopt}, {"STUB_WAIT", std::nullopt}};
        // The script tests its fault variables for being non-empty, so those without a value leave
        // the fault off. STUB_US makes every run that gets that far report one second of output,
        // which the expected progress values are built on.
        for (const auto& [name, value] : variables)
            stubEnvironment.push_back(std::make_unique<test::EnvironmentSwitch>(name, value));
        // No such file is made: the script just logs the path, and the output names are built from
        // it.
        source = dir->filePath(QStringLiteral("clip.mov"));
    }
    // A switch made inside a test body has ended by now and put back the value from SetUp, so
    // clearing these restores what was there before the test.
    void TearDown() override { stubEnvironment.clear(); }

    // Every run's arguments, in order; a concat list given to a run follows it as one entry.
    QList<QStringList> runs() const
    {
        // No log means that no process was started, which reads as an empty list.
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> out;
        QStringList current;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            // Either marker closes an entry, so a join gives two: its arguments, then the lines of
            // its list. What follows the last marker is the empty end of the file and is dropped.
            if (line == u"--end--" || line == u"--list--") {
                out.append(current);
                current.clear();
            } else {
                current.append(line);
            }
        }
        return out;
    }
    QStringList leftovers() const
    {
        // Hidden entries count too, since unfinished output is written under a name that starts
        // with a dot.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Runs one reversal with sound to its end, using `setup` as it stands at the call, so a test
    // can change it between calls. The callbacks write to locals here, which is why the function
    // waits before it returns.
    SpeedRender::Result reverse(double from, double length, QList<double>* progress = nullptr)
    {
        bool ended = false;
        SpeedRender::Result result;
        SpeedRender::reverse(
            source, from, length, true,
            [progress](double p) {
                if (progress)
                    progress->append(p);
            },
            [&](const SpeedRender::Result& r) {
                result = r;
                ended = true;
            },
            setup);
        EXPECT_TRUE(waitFor(ended));
        return result;
    }

    static inline QTemporaryDir* movies = nullptr;
    static inline QString movie;
    std::unique_ptr<QTemporaryDir> dir;
    QString log;
    QString folder;
    std::vector<std::unique_ptr<test::EnvironmentSwitch>> stubEnvironment;
    QString source;
    SpeedRender::Setup setup;
};

TEST(SpeedRenderText, TagsTempoChainsAndNames)
{
    // Three decimals, rounded, with an underscore for the point: 12.3456 becomes 12_346. The sign
    // is kept.
    const struct {
        double v;
        const char* tag;
    } tags[] = {{1.5, "1_500"}, {0, "0_000"}, {12.3456, "12_346"}, {-0.25, "-0_250"}};
    for (const auto& c : tags)
        EXPECT_EQ(SpeedRender::tag(c.v), QString::fromLatin1(c.tag)) << c.v;
    // One atempo stage slows down to half at most, so smaller factors become a chain: 0.3 is 0.5 ×
    // 0.6. Factors above 1 are held at 1, and 0.01 is raised to 0.05 by the limit of 20 on the
    // stretch: four halvings give 0.0625, and 0.0625 × 0.8 = 0.05.
    const struct {
        double factor;
        const char* chain;
    } tempos[] = {{0.25, "atempo=0.5,atempo=0.500000"}, {0.3, "atempo=0.5,atempo=0.600000"},
        {0.5, "atempo=0.500000"}, {0.75, "atempo=0.750000"}, {2, "atempo=1.000000"},
        {0.01, "atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.5,atempo=0.800000"}};
    for (const auto& c : tempos)
        EXPECT_EQ(SpeedRender::atempo(c.factor), QString::fromLatin1(c.chain)) << c.factor;
    EXPECT_EQ(SpeedRender::stretch(0.01), 20);
    // The arguments are start and length, while the name shows start and end: 10 and 5 give 10 to
    // 15. Just the last suffix is dropped from the source's name.
    EXPECT_EQ(SpeedRender::reversedName(QStringLiteral("/a/b/shot.one.mp4"), 10, 5),
        QStringLiteral("shot.one reversed 10_000-15_000.mov"));
    EXPECT_EQ(
        SpeedRender::smoothName(QStringLiteral("/a/shot.mp4"), 1.5, 2, 0.25, 60, QStringLiteral("flow")),
        QStringLiteral("shot slowmo flow 0_250x 1_500-3_500 60fps.mov"));
    // A media name cannot lead out of the converted folder.
    EXPECT_EQ(SpeedRender::stillName(QString::fromLatin1("../../etc/x\0y", 13), 2),
        QStringLiteral("_.._etc_x_y freeze 2_000.png"));
    // Nor be hidden, empty or spread over lines.
    EXPECT_EQ(SpeedRender::stillName(QStringLiteral(".."), 1.5), QStringLiteral("Clip freeze 1_500.png"));
    EXPECT_EQ(SpeedRender::reversedName(QStringLiteral("/a/two\nlines.mp4"), 0, 1),
        QStringLiteral("two lines reversed 0_000-1_000.mov"));
    // Nothing is left of this name once the suffix is gone, so a fixed word takes its place.
    EXPECT_EQ(SpeedRender::reversedName(QStringLiteral("/a/.mp4"), 0, 1),
        QStringLiteral("Clip reversed 0_000-1_000.mov"));
    // The parts go in as they lie in the source and come out last first. An apostrophe closes the
    // quoted path, is written escaped and opens the quotes again.
    EXPECT_EQ(
        SpeedRender::joinList({QStringLiteral("/w/part0000.mov"), QStringLiteral("/w/it's/part0001.mov")}),
        QStringLiteral("file '/w/it'\\''s/part0001.mov'\nfile '/w/part0000.mov'"));
}

TEST(SpeedRenderText, ArgumentsAreTheSameInAGermanLocale)
{
    // Every value here has a fraction that must keep its point: in a filter chain a comma
    // separates filters, so a German "0,5" would break the command.
    auto lists = [] {
        return SpeedRender::smoothArguments(QStringLiteral("/s.mov"), 1.5, 2, 0.25, 60,
                   QStringLiteral("flow"), true, QStringLiteral("/o.mov"), 4)
            + SpeedRender::reversePartArguments(
                QStringLiteral("/s.mov"), 10.25, 2, true, QStringLiteral("/p.mov"), 4)
            + QStringList {SpeedRender::tag(12.3456), SpeedRender::atempo(0.3)};
    };
    const QStringList c = lists();
    // Called on the spot, so that both locale switches have ended before the lists are compared.
    const QStringList german = [&] {
        const test::LocaleSwitch locale(QLocale(QLocale::German, QLocale::Germany));
        // The returned text may be overwritten by the next setlocale call. The lambda's capture
        // therefore copies it into a string, and that happens before ScopedSwitch can run the
        // first function.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        // Where installed; the Qt default changes regardless.
        const test::ScopedSwitch cLocale([] { std::setlocale(LC_ALL, "de_DE.UTF-8"); },
            [saved = std::string(previous ? previous : "C")] { std::setlocale(LC_ALL, saved.c_str()); });
        return lists();
    }();
    EXPECT_EQ(german, c);
}

TEST_F(SpeedRenderStub, ReversalRendersPartsJoinsThemLastFirstAndCleansUp)
{
    QList<double> progress;
    const SpeedRender::Result r = reverse(10, 5, &progress);
    ASSERT_TRUE(r.done()) << r.why.toStdString();
    EXPECT_EQ(*r.file, QDir(folder).filePath(QStringLiteral("clip reversed 10_000-15_000.mov")));
    EXPECT_TRUE(QFile::exists(*r.file));
    // The 5 s are cut into stretches of 2, 2 and 1 s, each reversed in a run of its own; joining
    // them last first makes the whole play backwards.
    const QList<QStringList> all = runs();
    ASSERT_EQ(all.size(), 5); // three parts, the join and its list
    const QStringList lead {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
        QStringLiteral("-nostats"), QStringLiteral("-progress"), QStringLiteral("pipe:1")};
    const struct {
        const char* start;
        const char* length;
    } parts[] = {{"10.000000", "2.000000"}, {"12.000000", "2.000000"}, {"14.000000", "1.000000"}};
    QStringList partFiles;
    for (int i = 0; i < 3; ++i) {
        const QStringList& a = all[i];
        // Six leading words, fourteen for input and filters, ten for codecs and threads, then the
        // output path.
        ASSERT_EQ(a.size(), 6 + 14 + 10 + 1) << a.join(u' ').toStdString();
        EXPECT_EQ(a.mid(0, 6), lead);
        // The seek stands before -i, so it applies to the source. The question marks make both
        // streams optional, so a source without sound is no error.
        EXPECT_EQ(a.mid(6, 14),
            (QStringList {"-ss", parts[i].start, "-t", parts[i].length, "-i", source, "-map", "0:v:0?",
                "-map", "0:a:0?", "-vf", "reverse", "-af", "areverse"}));
        // All parts share the same codecs and pixel format, which lets the join copy the streams
        // without encoding them again.
        EXPECT_EQ(a.mid(20, 10),
            (QStringList {"-c:v", "prores_ks", "-profile:v", "2", "-pix_fmt", "yuv422p10le", "-c:a",
                "pcm_s16le", "-threads", "3"}));
        EXPECT_TRUE(a.last().endsWith(QString::asprintf("/part%04d.mov", i))) << a.last().toStdString();
        EXPECT_TRUE(QDir::isAbsolutePath(a.last()));
        partFiles.append(a.last());
    }
    EXPECT_EQ(all[3].mid(6, 5), (QStringList {"-f", "concat", "-safe", "0", "-i"}));
    // Word 11, skipped here, is the path of the list; its content is checked next as the entry
    // after this run.
    EXPECT_EQ(
        all[3].mid(12), (QStringList {"-c", "copy", QFileInfo(partFiles[0]).dir().filePath("joined.mov")}));
    EXPECT_EQ(all[4].join(u'\n'),
        QStringLiteral("file '%1'\nfile '%2'\nfile '%3'").arg(partFiles[2], partFiles[1], partFiles[0]));
    // (i + p) / n with p = 0.5 of each 2 s part, the short last part capped, then 1 after the move.
    ASSERT_EQ(progress.size(), 4);
    // The script reports 1 s in each run: half of the first part, then 1 + 0.5 parts of three. The
    // third part is complete at 1 s and would give 1, but is held at 0.97 until the file is in
    // place. The join's own report adds no entry.
    EXPECT_NEAR(progress[0], 0.5 / 3, 1e-9);
    EXPECT_NEAR(progress[1], 1.5 / 3, 1e-9);
    EXPECT_NEAR(progress[2], 0.97, 1e-9);
    EXPECT_EQ(progress[3], 1.0);
    EXPECT_EQ(leftovers(), QStringList {QFileInfo(*r.file).fileName()}) << "the work folder is left";
}

TEST_F(SpeedRenderStub, APartTooShortIsSkipped)
{
    // Two parts of 2 s leave 0.005 s, which is dropped without making the render fail.
    ASSERT_TRUE(reverse(0, 4.005).done());
    EXPECT_EQ(runs().size(), 4); // two parts, the join and its list
}

TEST_F(SpeedRenderStub, FailuresReadTheLastErrorLineAndLeaveNoWorkFiles)
{
    {
        // The name matches the second part alone, so the first has already been written when the
        // run fails and there is something to clear away. The script prints a harmless line before
        // the error, which shows that the last line is the one explained.
        const test::EnvironmentSwitch failing("STUB_FAIL_ON", QByteArray("part0001"));
        const SpeedRender::Result failed = reverse(0, 5);
        EXPECT_FALSE(failed.done());
        EXPECT_EQ(
            failed.why, CameraVideo::explain(QStringLiteral("Invalid data found when processing input")));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    }
    {
        // A process killed by a signal prints no reason and has no ordinary exit code, so this
        // takes another path than the failure above.
        const test::EnvironmentSwitch crashing("STUB_CRASH", QByteArray("1"));
        const SpeedRender::Result crashed = reverse(0, 1);
        EXPECT_FALSE(crashed.done()) << "a crash is a failure";
        EXPECT_TRUE(leftovers().isEmpty());
    }

    // An empty answer means that no converter was found. The render still ends through the
    // callback, with a text of its own.
    setup.program = [] { return std::optional<QString>(); };
    const SpeedRender::Result missing = reverse(0, 1);
    EXPECT_EQ(missing.why, CameraVideo::missingConverter);
}

TEST_F(SpeedRenderStub, SmoothSlowMotionArgumentsTotalAndTheSoundLeftOut)
{
    for (const bool sound : {true, false}) {
        // The script appends to its log, and a finished movie under the same name would be reused
        // without a run, so both are removed before the second round.
        QFile::remove(log);
        for (const QString& f : leftovers())
            QFile::remove(QDir(folder).filePath(f));
        bool ended = false;
        SpeedRender::Result result;
        QList<double> progress;
        SpeedRender::smooth(
            source, 1.5, 2, 0.25, 60, QStringLiteral("flow"), sound, [&](double p) { progress.append(p); },
            [&](const SpeedRender::Result& r) {
                result = r;
                ended = true;
            },
            setup);
        ASSERT_TRUE(waitFor(ended));
        ASSERT_TRUE(result.done()) << result.why.toStdString();
        EXPECT_EQ(QFileInfo(*result.file).fileName(),
            QStringLiteral("clip slowmo flow 0_250x 1_500-3_500 60fps.mov"));
        const QList<QStringList> all = runs();
        ASSERT_EQ(all.size(), 1);
        // Half a second more than the 2 s is read, so that the last pictures of the stretch have a
        // next one to move towards; tpad holds the last picture for as long where the source ends.
        // Speed 0.25 makes the time factor 4.
        QStringList expected {"-ss", "1.500000", "-t", "2.500000", "-i", source, "-map", "0:v:0?", "-map",
            "0:a:0?", "-vf",
            "tpad=stop_mode=clone:stop_duration=0.500000,setpts=4.000000*PTS,"
            "minterpolate=fps=60:mi_mode=mci:mc_mode=aobmc:me_mode=bidir:vsbmc=1"};
        if (sound)
            expected << "-af"
                     << "atempo=0.5,atempo=0.500000";
        else
            expected << "-an";
        // Starts after the six leading words, which are the same for each run.
        EXPECT_EQ(all[0].mid(6, expected.size()), expected) << sound;
        // Cut at the stretched length: 4 × 2 s.
        EXPECT_EQ(all[0].mid(all[0].size() - 3, 2), (QStringList {"-t", "8.000000"})) << sound;
        // Written under a hidden name and moved when complete, so a render that breaks off leaves
        // nothing under the name that a later one would reuse.
        EXPECT_TRUE(QFileInfo(all[0].last()).fileName().startsWith(QStringLiteral(".slowmo-")));
        // 1 s of output of a total of 8 s, then 1 after the move.
        EXPECT_EQ(progress, (QList<double> {0.125, 1.0}));
        EXPECT_EQ(leftovers(), QStringList {QFileInfo(*result.file).fileName()});
    }
}

TEST_F(SpeedRenderStub, AStoppedRenderFailsAndRemovesItsFiles)
{
    // With this set the script replaces itself by a long sleep, so the process that gets stopped
    // is the sleeping one and no child is left behind.
    const test::EnvironmentSwitch waiting("STUB_WAIT", QByteArray("1"));
    const QUuid job = QUuid::createUuid();
    bool ended = false;
    SpeedRender::Result result;
    SpeedRender::smooth(
        source, 0, 2, 0.5, 30, QStringLiteral("blend"), false, {},
        [&](const SpeedRender::Result& r) {
            result = r;
            ended = true;
        },
        setup, job);
    // The count is up as soon as the call returns, before any event has been handled.
    EXPECT_EQ(SpeedRender::running(), 1);
    SpeedRender::stop(job);
    ASSERT_TRUE(waitFor(ended));
    // A stop for one job still reports, with a text that tells it apart from a failure of the
    // program.
    EXPECT_EQ(result.why, SpeedRender::stoppedText);
    EXPECT_EQ(SpeedRender::running(), 0);
    EXPECT_TRUE(leftovers().isEmpty());

    // At quit every render ends at once, without a report, its work folder removed.
    bool reported = false;
    SpeedRender::reverse(
        source, 0, 3, false, {}, [&](const SpeedRender::Result&) { reported = true; }, setup);
    ASSERT_EQ(SpeedRender::running(), 1);
    // The work folder is there right after the start, so the check after stopAll has something to
    // see removed.
    EXPECT_EQ(leftovers().size(), 1);
    SpeedRender::stopAll();
    EXPECT_EQ(SpeedRender::running(), 0);
    EXPECT_TRUE(leftovers().isEmpty());
    // One more pass through the events gives a late report the chance to arrive before the flag is
    // read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

TEST_F(SpeedRenderStub, AnEarlierRenderIsReusedOnlyWhenItIsAMovie)
{
    // Reuse goes by name: source, start and length lead to the same file that reverse(0, 1) would
    // write.
    const QString output = QDir(folder).filePath(SpeedRender::reversedName(source, 0, 1));
    ASSERT_TRUE(makeMedia(output, {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=10:duration=1"}));
    QList<double> progress;
    const SpeedRender::Result reused = reverse(0, 1, &progress);
    EXPECT_EQ(reused.file, output);
    // The result comes without a process and without a progress call, so a caller cannot count on
    // a final 1.
    EXPECT_TRUE(runs().isEmpty()) << "a process was started";
    EXPECT_TRUE(progress.isEmpty());

    // An empty file and one with other content, both under the right name. Each has to be rendered
    // anew: one part, the join and its list make three entries.
    for (const QByteArray& broken : {QByteArray(), QByteArray("not a movie")}) {
        QFile f(output);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(broken);
        f.close();
        QFile::remove(log);
        EXPECT_TRUE(reverse(0, 1).done());
        EXPECT_EQ(runs().size(), 3) << "a broken file was taken as the render";
    }
}

// Real renders of short generated sources by the ffmpeg program.
class SpeedRenderReal : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sources = makeTempDir().release();
        // Two seconds at 30 frames a second with a moving test picture and a tone. The picture
        // differs from frame to frame, so a wrong frame shows up in the comparisons.
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("count.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=2", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("landscape.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=1", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
        // The rotation as a phone stores it: a display matrix on the stream.
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("portrait.mov")),
            {"-i", sources->filePath(QStringLiteral("landscape.mp4")), "-c", "copy", "-metadata:s:v:0",
                "rotate=90"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }
    void SetUp() override
    {
        out = makeTempDir();
        // The folder alone is set; program and threads keep their defaults, so the installed
        // ffmpeg does the work.
        setup.folder = [this] { return out->path(); };
    }
    static QString src(const char* name) { return sources->filePath(QString::fromLatin1(name)); }

    // The duration of a stream ("v:0"), or of the whole file ("format").
    static double probed(const QString& path, const char* stream)
    {
        QByteArray text;
        const QStringList what = QByteArray(stream) == "format"
            ? QStringList {"-show_entries", "format=duration"}
            : QStringList {"-select_streams", stream, "-show_entries", "stream=duration"};
        // A failed probe gives -1, which is outside the tolerance of each length checked here. The
        // csv option leaves just the number, without a section name.
        if (runProgram(QStringLiteral("ffprobe"),
                QStringList {"-v", "error"} + what + QStringList {"-of", "csv=p=0", path}, &text)
            != 0)
            return -1;
        return text.trimmed().toDouble();
    }
    // A frame as the ffmpeg program decodes it at `at` seconds, as 8-bit RGB.
    static QImage programFrame(const QString& path, double at)
    {
        const QString png = QDir(frames.path()).filePath(QStringLiteral("program.png"));
        // Removed first, so that a run which writes no picture gives a null image and not the one
        // from the call before.
        QFile::remove(png);
        // The seek stands after -i, so the program decodes from the start and drops frames up to
        // the time, which makes the chosen frame exact.
        if (runProgram(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-i", path, "-ss", QString::asprintf("%.6f", at), "-frames:v", "1",
                    png})
            != 0)
            return {};
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }
    static double meanDistance(const QImage& a, const QImage& b)
    {
        // The mean difference per colour channel, from 0 for equal pictures to 255. It walks over
        // the size of `a`, so `b` must be at least as large.
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                    + std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * a.width() * a.height());
    }

    // Hands `start` the callback to pass on and waits for it, since the callback writes to locals
    // here. Real encoding gets twice the usual time.
    SpeedRender::Result wait(const std::function<void(SpeedRender::Done)>& start)
    {
        bool ended = false;
        SpeedRender::Result result;
        start([&](const SpeedRender::Result& r) {
            result = r;
            ended = true;
        });
        EXPECT_TRUE(waitFor(ended, 240000));
        return result;
    }

    static inline QTemporaryDir* sources = nullptr;
    static inline QTemporaryDir frames;
    std::unique_ptr<QTemporaryDir> out;
    SpeedRender::Setup setup;
};

TEST_F(SpeedRenderReal, AReversedCopyPlaysTheStretchBackwards)
{
    const SpeedRender::Result r = wait([&](SpeedRender::Done done) {
        SpeedRender::reverse(src("count.mp4"), 0.5, 1.0, true, {}, done, setup);
    });
    ASSERT_TRUE(r.done()) << r.why.toStdString();
    EXPECT_NEAR(probed(*r.file, "v:0"), 1.0, 1.5 / 30);
    const std::optional<MediaItem> item = SpeedRender::mediaItem(*r.file, QStringLiteral("count (reversed)"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->hasVideo && item->hasAudio);
    EXPECT_EQ(item->size.width, 160);
    // Its first picture is the stretch's last one.
    const QImage first = programFrame(*r.file, 0);
    // The stretch runs from 0.5 to 1.5 s and the frame at 1.5 lies just outside, so its last
    // picture starts one frame earlier.
    const QImage last = programFrame(src("count.mp4"), 1.5 - 1.0 / 30);
    ASSERT_FALSE(first.isNull() || last.isNull());
    // Both sides have been through lossy encoding, so the pictures are close but not equal.
    EXPECT_LT(meanDistance(first, last), 8);
    EXPECT_EQ(QDir(out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(SpeedRenderReal, SmoothSlowMotionIsFourTimesTheStretch)
{
    const SpeedRender::Result r = wait([&](SpeedRender::Done done) {
        // The stretch ends at 1 s, in the middle of the source, so real pictures follow it and
        // none has to be held.
        SpeedRender::smooth(
            src("count.mp4"), 0.5, 0.5, 0.25, 30, QStringLiteral("flow"), true, {}, done, setup);
    });
    ASSERT_TRUE(r.done()) << r.why.toStdString();
    // The file and its pictures last 4× the stretch, within one output frame.
    EXPECT_NEAR(probed(*r.file, "format"), 4 * 0.5, 1.0 / 30);
    EXPECT_NEAR(probed(*r.file, "v:0"), 4 * 0.5, 1.0 / 30);
    const std::optional<MediaItem> item = SpeedRender::mediaItem(*r.file, QStringLiteral("slow"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->hasAudio);
}

TEST_F(SpeedRenderReal, AStretchThatEndsWithTheSourceLastsItsWholeStretchedLength)
{
    // count.mp4 ends at 2 s: the last picture is held where there is no next one to move towards.
    for (const char* mode : {"blend", "flow"}) {
        const SpeedRender::Result r = wait([&](SpeedRender::Done done) {
            SpeedRender::smooth(
                src("count.mp4"), 1.5, 0.5, 0.25, 30, QString::fromLatin1(mode), true, {}, done, setup);
        });
        ASSERT_TRUE(r.done()) << mode << ": " << r.why.toStdString();
        // Half an output frame of tolerance: a movie that is one frame short, 1/30 s, would fail.
        EXPECT_NEAR(probed(*r.file, "v:0"), 4 * 0.5, 0.5 / 30) << mode;
        EXPECT_NEAR(probed(*r.file, "format"), 4 * 0.5, 0.5 / 30) << mode;
    }
    // A stretch within the last picture's time has no picture of its own to slow down: the
    // program makes an empty file and says nothing, so the reason comes from here.
    const SpeedRender::Result none = wait([&](SpeedRender::Done done) {
        // The last of 60 pictures starts at 59/30 = 1.967 s, so none begins between 1.98 and 2 s.
        SpeedRender::smooth(
            src("count.mp4"), 1.98, 0.02, 0.25, 30, QStringLiteral("blend"), true, {}, done, setup);
    });
    EXPECT_FALSE(none.done());
    EXPECT_EQ(none.why, SpeedRender::nothingToSlowText);
    // The two files are the blend and flow renders from the loop, whose names differ by the mode.
    EXPECT_EQ(QDir(out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2)
        << "the empty render was kept";
}

TEST_F(SpeedRenderReal, TheStillIsTheFrameTheProgramDecodesAndStandsUpright)
{
    const SpeedRender::Result r = wait([&](SpeedRender::Done done) {
        // The name is built from the text passed in, not from the path of the source.
        SpeedRender::still(src("count.mp4"), 1.0, QStringLiteral("count"), done, setup);
    });
    ASSERT_TRUE(r.done()) << r.why.toStdString();
    EXPECT_EQ(QFileInfo(*r.file).fileName(), QStringLiteral("count freeze 1_000.png"));
    const QImage still = QImage(*r.file).convertToFormat(QImage::Format_RGB32);
    const QImage program = programFrame(src("count.mp4"), 1.0);
    // Equal sizes are required before the comparison, which reads both pictures at the same
    // positions.
    ASSERT_EQ(still.size(), program.size());
    EXPECT_LT(meanDistance(still, program), 3);

    const SpeedRender::Result turned = wait([&](SpeedRender::Done done) {
        SpeedRender::still(src("portrait.mov"), 0.5, QStringLiteral("portrait"), done, setup);
    });
    ASSERT_TRUE(turned.done()) << turned.why.toStdString();
    const QImage portrait(*turned.file);
    // The source is stored as 160 by 90 with a quarter turn; the still has the turn applied, and
    // the media item below reports the same upright size.
    EXPECT_EQ(portrait.size(), QSize(90, 160));
    const std::optional<MediaItem> item = SpeedRender::mediaItem(src("portrait.mov"), QStringLiteral("p"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->size.width, 90);
    EXPECT_EQ(item->size.height, 160);
}

} // namespace

} // namespace tx::test
