/*
 * Runs CameraVideo::convert against a fake ffmpeg script, and once against the real program. In
 * the fixture, setup() writes the script, convert() starts a conversion and waits for its outcome,
 * and runs() reads back the arguments the script wrote down, which also tells how many runs there
 * were. Progress and result gather in reports and outcome. Other tests cover the search for the
 * program, the wording of errors and the extension lists.
 */
#include "media/camera_video.h"

#include "media_test_support.h"
#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

class Converter : public testing::Test {
protected:
    // Has to stay the first member: folder and argvFile are initialised from it, in order of
    // declaration.
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    QString folder = dir->path() + "/Tavrix Converted";
    QString argvFile = dir->path() + "/argv.txt";
    // Grows over all conversions of a test; convert() resets the outcome but not this.
    std::vector<double> reports;
    std::optional<CameraVideo::Outcome> outcome;

    void SetUp() override { QDir().mkpath(folder); }

    // Makes an empty file, with its parent folders, and returns its path. Empty is enough because
    // the fake program doesn't decode anything.
    QString source(const QString& name)
    {
        const QString path = dir->path() + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    // The body is shell code run by the fake program, in which $out is the path to write; exitCode
    // is how the program ends. The result refers to this fixture through the folder callback, so
    // it must not outlive the test.
    CameraVideo::Setup setup(const QString& body, int exitCode = 0)
    {
        const QString program = test::writeFakeFfmpeg(dir->path() + "/ffmpeg", argvFile, body, exitCode);
        CameraVideo::Setup s;
        s.program = [program] { return std::optional<QString>(program); };
        s.folder = [this] { return folder; };
        // A fixed count, so that the expected argument list doesn't depend on the machine.
        s.threads = 3;
        return s;
    }

    void convert(const QString& src, const CameraVideo::Setup& s)
    {
        // Without the reset, a second conversion in one test would see the first one's outcome and
        // not wait for its own.
        outcome.reset();
        CameraVideo::convert(
            src, [this](double f) { reports.push_back(f); },
            [this](const CameraVideo::Outcome& o) { outcome = o; }, s);
        ASSERT_TRUE(test::runUntil([this] { return outcome.has_value(); }));
    }

    // Each run's arguments.
    QList<QStringList> runs() const
    {
        // The script creates this file, so if it can't be opened there was no run.
        QFile f(argvFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The file holds one argument per line and a "--" after each run. Every "--" opens a new
        // list, so the lines a, b, --, c, -- give {a, b}, {c} and an empty list, and the last one
        // is removed. Empty arguments are lost, as empty lines are skipped.
        QList<QStringList> out {{}};
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
            if (line == "--")
                out.append(QStringList());
            else
                out.last().append(line);
        }
        out.removeLast();
        return out;
    }
    QStringList folderFiles() const { return QDir(folder).entryList(QDir::Files); }
};

TEST_F(Converter, RunsTheProgramWithTheArgumentListAndEndsAtExactlyOne)
{
    const QString src = source("cards/clip.MTS");
    // With a duration of 10 s, 5000000 microseconds is 0.5, and 12000000 would be 1.2 but is held
    // at 0.99. Exactly 1.0 is kept for the finished copy.
    convert(src,
        setup("printf '  Duration: 00:00:10.00, start: 0.000000\\n' >&2\n"
              "printf 'out_time_us=5000000\\nout_time_us=12000000\\nprogress=end\\n'\n"
              ": > \"$out\""));
    ASSERT_TRUE(outcome->done()) << outcome->message.toStdString();
    EXPECT_EQ(*outcome->file, folder + "/clip (ProRes).mov");
    EXPECT_EQ(folderFiles(), QStringList {"clip (ProRes).mov"});
    // The question marks make each stream optional, so a source without sound or picture is still
    // accepted. The output is the "(converting)" name; the file appears as "(ProRes)" only after
    // the program succeeds.
    const QStringList expected {"-hide_banner", "-nostdin", "-y", "-nostats", "-progress", "pipe:1",
        "-protocol_whitelist", "file", "-i", src, "-map", "0:v:0?", "-map", "0:a:0?", "-vf",
        "bwdif=mode=send_frame:parity=auto:deint=interlaced", "-c:v", "prores_ks", "-profile:v", "2",
        "-pix_fmt", "yuv422p10le", "-c:a", "pcm_s16le", "-threads", "3", folder + "/clip (converting).mov"};
    ASSERT_EQ(runs().size(), 1);
    EXPECT_EQ(runs()[0], expected);
    EXPECT_EQ(expected.size(), 27);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    for (double r : reports)
        EXPECT_TRUE(r == 1.0 || (r > 0 && r <= 0.99)) << r;
}

TEST_F(Converter, AnExistingCopyIsTheAnswerWithoutARun)
{
    // The copy's name comes from the source's base name alone, so this file answers for b/clip.avi
    // too. Its content doesn't matter: it is empty here.
    QFile existing(folder + "/clip (ProRes).mov");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    convert(source("b/clip.avi"), setup(": > \"$out\""));
    ASSERT_TRUE(outcome->done());
    EXPECT_EQ(*outcome->file, folder + "/clip (ProRes).mov");
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(Converter, AFailureRemovesTheTemporaryFileAndExplainsTheLastUsefulLine)
{
    // A leftover from an earlier run. The script also writes to this name before it fails, and
    // neither may remain.
    QFile stale(folder + "/clip (converting).mov");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    convert(source("clip.mts"),
        setup("printf 'x\\nInput/output error\\nPress [q] to stop\\n' >&2\n: > \"$out\"", 1));
    ASSERT_FALSE(outcome->done());
    // The prompt is the last line of the log but says nothing about the failure, so the line
    // before it is quoted.
    EXPECT_EQ(outcome->message, "The file couldn't be converted. (Converter said: Input/output error)");
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(Converter, ACopyThatAppearedMeanwhileIsNeverOverwritten)
{
    // The program succeeds, but a file of the final name appeared while it ran.
    convert(source("clip.mts"),
        setup("printf new > \"$out\"\nprintf other > \"$(dirname \"$out\")/clip (ProRes).mov\""));
    ASSERT_FALSE(outcome->done());
    QFile final(folder + "/clip (ProRes).mov");
    ASSERT_TRUE(final.open(QIODevice::ReadOnly));
    // "new" would mean that the finished run replaced the other file.
    EXPECT_EQ(final.readAll(), "other");
    // The refused result is removed as well, so no "(converting)" file stays behind.
    EXPECT_EQ(folderFiles(), QStringList {"clip (ProRes).mov"});
}

TEST_F(Converter, ConversionsToTheSameCopyRunOnce)
{
    const CameraVideo::Setup s = setup(": > \"$out\"");
    std::vector<CameraVideo::Outcome> outcomes;
    // Both sources have the base name clip and so share one target. The second request comes while
    // the first is still pending; it must join that run and still get its own outcome. The null
    // progress callback is allowed.
    for (const char* name : {"a/clip.mts", "b/clip.avi"})
        CameraVideo::convert(
            source(name), nullptr, [&](const CameraVideo::Outcome& o) { outcomes.push_back(o); }, s);
    ASSERT_TRUE(test::runUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(runs().size(), 1);
    for (const auto& o : outcomes)
        EXPECT_EQ(o.file, folder + "/clip (ProRes).mov");
}

// The fake program reads its source, as the real one does: were a FIFO handed to it, the run would
// never end and the test would fail at the deadline.
TEST_F(Converter, ASourceThatIsNotARegularFileFailsWithoutARun)
{
    const QString pipe = test::makeFifo(dir->path() + "/pipe.mts");
    const QString linked = dir->path() + "/linked.mts";
    ASSERT_TRUE(QFile::link(pipe, linked));
    // The tenth argument is the source, right after -i. The shell needs the braces, since $10
    // would mean $1 followed by a 0.
    const CameraVideo::Setup s = setup("cat \"${10}\" > \"$out\"");
    // A FIFO, a link to it and a character device. The check has to follow links, yet the message
    // names the link itself: linked.mts, not pipe.mts.
    for (const QString& src : {pipe, linked, QString("/dev/null")}) {
        convert(src, s);
        ASSERT_FALSE(outcome->done());
        EXPECT_EQ(outcome->message, QFileInfo(src).fileName() + " isn't a regular file.");
    }
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(folderFiles().isEmpty());
    // A link to a regular file is converted like the file.
    const QString linkedFile = dir->path() + "/linked-file.mts";
    ASSERT_TRUE(QFile::link(source("real.mts"), linkedFile));
    convert(linkedFile, s);
    EXPECT_TRUE(outcome->done()) << outcome->message.toStdString();
    // The three refused sources started nothing, so this is the first run.
    EXPECT_EQ(runs().size(), 1);
}

TEST_F(Converter, NoProgramTouchesNoFile)
{
    CameraVideo::Setup s;
    s.program = [] { return std::optional<QString>(); };
    s.folder = [this] { return folder; };
    // Unlike after a failed run, this leftover stays: without a program, convert must give up
    // before it cleans anything.
    QFile stale(folder + "/clip (converting).mov");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    convert(source("clip.mts"), s);
    ASSERT_FALSE(outcome->done());
    EXPECT_EQ(outcome->message, CameraVideo::missingConverter);
    EXPECT_EQ(folderFiles(), QStringList {"clip (converting).mov"});
}

TEST_F(Converter, ProgramIsTheFirstExecutableCandidate)
{
    const QString program = test::writeFakeFfmpeg(dir->path() + "/ffmpeg", argvFile, "", 0);
    const QString plain = source("not-executable");
    // The empty entry, the file without execute permission and the missing path are passed over,
    // in that order.
    EXPECT_EQ(CameraVideo::firstExecutable({"", plain, dir->path() + "/missing", program}), program);
    EXPECT_EQ(CameraVideo::firstExecutable({"", plain}), std::nullopt);

    // An unset or unusable TX_FFMPEG still leads the candidates but must not be chosen.
    for (const QString& value : {QString(), plain}) {
        const test::EnvironmentSwitch chosen("TX_FFMPEG", value.toUtf8());
        const QStringList candidates = CameraVideo::ffmpegCandidates();
        ASSERT_FALSE(candidates.isEmpty());
        EXPECT_EQ(candidates.front(), value);
        EXPECT_NE(CameraVideo::ffmpeg(), value); // falls through to a later candidate
    }
    const test::EnvironmentSwitch chosen("TX_FFMPEG", program.toUtf8());
    EXPECT_EQ(CameraVideo::ffmpeg(), program);
}

TEST(CameraVideo, ExplainsTheConverterLine)
{
    const QString found = "The file couldn't be found. It may have been moved, or the drive was unplugged.";
    const QString codec
        = "The file uses a format or codec Tavrix can't read, or it is damaged. (Converter said: ";
    // Each row is the converter's line, the paths that occur in it, and the message for the user.
    // The order of the rules matters: the row with both "No such file or directory" and
    // "permission" must be explained as a missing file.
    const std::tuple<QString, QStringList, QString> cases[] = {
        {"Permission denied", {},
            "The system didn't let Tavrix read this file. Check its permissions in the file "
            "manager (Properties)."},
        {"Unknown encoder 'foo'", {}, codec + "Unknown encoder 'foo')"},
        {"Invalid data found when processing input", {}, codec + "Invalid data found when processing input)"},
        {"", {}, "The file couldn't be converted."},
        {"Input/output error", {}, "The file couldn't be converted. (Converter said: Input/output error)"},
        {"x: No such file or directory (permission)", {}, found},
        {"No space left on device", {},
            "The drive is full. Free up space (Tavrix saves converted copies in Videos "
            "\u203A Tavrix Converted) and try again."},
        {"VTS_01_1.VOB: encrypted", {},
            "This looks like a copy-protected DVD file, which Tavrix can't convert."},
        {"subtitles: dvdcss stream", {},
            "This looks like a copy-protected DVD file, which Tavrix can't convert."},
        // A folder name that reads like an error does not decide the rule.
        {"/m/Unknown Artist/a.mts: No such file or directory", {"/m/Unknown Artist/a.mts"}, found},
    };
    for (const auto& [line, paths, message] : cases)
        EXPECT_EQ(CameraVideo::explain(line, paths), message) << line.toStdString();
}

TEST(CameraVideo, ExtensionListsDecideConversion)
{
    // Capital extensions count too, as cameras often write them.
    EXPECT_TRUE(CameraVideo::needsConversion("/a/clip.MTS"));
    EXPECT_TRUE(CameraVideo::needsConversion("/a/clip.webm"));
    EXPECT_FALSE(CameraVideo::needsConversion("/a/clip.mov"));
    EXPECT_TRUE(CameraVideo::isCanonRaw("/a/A001.CRM"));
    EXPECT_FALSE(CameraVideo::isCanonRaw("/a/a.mts"));
    const QStringList all = CameraVideo::importExtensions();
    EXPECT_EQ(all.first(), "mp4");
    // The import list also takes in still raw pictures.
    EXPECT_TRUE(all.contains("cr3"));
    EXPECT_TRUE(all.contains("rmf"));
}

TEST(CameraVideo, RealConversionGivesProResAndPcm)
{
    auto dir = test::makeTempDir();
    const QString src = dir->path() + "/take.ts";
    ASSERT_TRUE(test::makeMedia(src,
        {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=3", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}));
    // Neither program nor threads is set, so this run uses the defaults of Setup and needs a real
    // ffmpeg.
    CameraVideo::Setup s;
    s.folder = [&] { return dir->path() + "/out"; };
    QDir().mkpath(dir->path() + "/out");
    std::optional<CameraVideo::Outcome> outcome;
    // Starts outside the range of progress, so a callback that never came can't pass for one.
    double last = -1;
    CameraVideo::convert(
        src, [&](double f) { last = f; }, [&](const CameraVideo::Outcome& o) { outcome = o; }, s);
    ASSERT_TRUE(test::runUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->done()) << outcome->message.toStdString();
    EXPECT_EQ(last, 1.0);
    QByteArray out;
    ASSERT_EQ(
        test::runProgram("ffprobe",
            {"-v", "error", "-show_entries", "stream=codec_name,profile", "-of", "csv=p=0", *outcome->file},
            &out),
        0);
    // Profile 2 of prores_ks is reported by ffprobe as Standard.
    EXPECT_TRUE(out.contains("prores,Standard")) << out.constData();
    EXPECT_TRUE(out.contains("pcm_s16le")) << out.constData();
}

} // namespace
} // namespace tx
