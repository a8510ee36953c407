/*
 * Runs the real import and conversion queue on files generated for each test, with a shell script
 * standing in for the converter. An import sorts its files into items, problems and conversions; a
 * converted copy then comes back through an import of its own, so one request can lead to several
 * callbacks. Tests wait until busy() falls to 0 and then compare the model's media, status and
 * conversion rows with the alerts shown and the script's log of its runs. The fixture keeps
 * sources, converted copies and log in one temporary directory.
 */
#include "media/media_ingest.h"

#include "editor/dialog_fakes.h"
#include "media_test_support.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace tx {
namespace {

class Import : public test::DialogFixture {
protected:
    std::unique_ptr<QTemporaryDir> media = test::makeTempDir();
    QString converted = media->path() + "/Tavrix Converted";
    // The fake converter logs its arguments here, and converterRuns() counts the runs from it.
    QString argvFile = media->path() + "/argv.txt";
    std::unique_ptr<MediaIngest> ingest;
    std::vector<QList<MediaItem>> handed; // what each callback got

    void SetUp() override
    {
        QDir().mkpath(converted);
        Project p;
        start(p);
        // The fake converter copies a real movie into place, except for sources named "bad".
        const QString movieCopy = file("copy-source.mov", Kind::movie);
        // The source path is the tenth argument. The braces matter, since a shell reads $10 as $1
        // followed by a 0. The line printed to stderr is the one the failure alert is expected to
        // quote.
        useConverter(QStringLiteral(
            "case \"${10}\" in *bad*) printf 'Invalid data found when processing input\\n' >&2; "
            "exit 1;; esac\ncp '%1' \"$out\"")
                         .arg(movieCopy));
    }

    // Builds a new MediaIngest and drops the old one, so a test that wants another script body
    // must call this before it starts an import.
    void useConverter(const QString& body)
    {
        const QString program = test::writeFakeFfmpeg(media->path() + "/ffmpeg", argvFile, body, 0);
        MediaIngest::Setup s;
        // The program path is captured by value because the local variable is gone by the time the
        // import asks for it.
        s.converter.program = [program] { return std::optional<QString>(program); };
        // Pointing the converted folder into the temporary directory keeps the tests out of the
        // user's own Videos folder.
        s.converter.folder = [this] { return converted; };
        ingest = std::make_unique<MediaIngest>(s);
    }

    enum class Kind { movie, sound, still, gif2s, gif12s, webp2s, text, empty };

    // Makes a file of the given kind under any name. The extension need not match the content,
    // which is how a text file can be called "broken.png" and an empty one "one.mts".
    QString file(const QString& name, Kind kind)
    {
        const QString path = media->path() + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        // ffmpeg picks its output format from the extension, so the file is made under a fitting
        // one and renamed afterwards. Only the last part of the name is used, so "folder/c.png" is
        // made as "made_c.png.png" beside the folder.
        const QString tmp = media->path() + "/made_" + QFileInfo(name).fileName();
        auto make = [&](const QStringList& args, const QString& ext) {
            EXPECT_TRUE(test::makeMedia(tmp + ext, args));
            EXPECT_TRUE(QFile::rename(tmp + ext, path));
        };
        switch (kind) {
        case Kind::movie:
            // Tests rely on these numbers: 160x120, one second, with both picture and sound.
            make({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                     "sine=duration=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"},
                ".mov");
            break;
        case Kind::sound:
            make({"-f", "lavfi", "-i", "sine=duration=1"}, ".wav");
            break;
        case Kind::still:
            make({"-f", "lavfi", "-i", "testsrc2=size=64x48", "-frames:v", "1"}, ".png");
            break;
        case Kind::gif2s:
            // Two seconds is shorter than a still's default of five and the twelve seconds of the
            // next kind is longer, so neither length can be mistaken for the default.
            make({"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10:duration=2"}, ".gif");
            break;
        case Kind::gif12s:
            make({"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=2:duration=12"}, ".gif");
            break;
        case Kind::webp2s:
            make({"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10:duration=2", "-c:v", "libwebp_anim",
                     "-loop", "0"},
                ".webp");
            break;
        case Kind::text:
        case Kind::empty: {
            QFile f(path);
            // Opening for writing is enough to create the empty file; only the text kind gets any
            // content.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            if (kind == Kind::text)
                f.write("just words\n");
            break;
        }
        }
        return path;
    }

    static QList<QUrl> urls(const QStringList& paths)
    {
        QList<QUrl> out;
        for (const QString& p : paths)
            out << QUrl::fromLocalFile(p);
        return out;
    }

    // Waits for conversions and the imports that follow them as well as for the first run. A
    // timeout ends only this helper, not the calling test, because a GoogleTest ASSERT returns
    // from the function it stands in.
    void importAll(const QStringList& paths, bool place = false)
    {
        ingest->importMedia(
            *model, urls(paths), place, [this](const QList<MediaItem>& items) { handed.push_back(items); });
        ASSERT_TRUE(test::runUntil([this] { return ingest->busy() == 0; }));
    }

    int converterRuns() const
    {
        // The log holds one "--" line per run. If no run has taken place the file doesn't exist,
        // the open fails and the count is 0.
        QFile f(argvFile);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("--\n")) : 0;
    }
};

TEST_F(Import, EachKindOfFileBecomesAnItemInOrder)
{
    const QStringList files {file("movie.mov", Kind::movie), file("tone.wav", Kind::sound),
        file("still.png", Kind::still), file("short.gif", Kind::gif2s), file("long.gif", Kind::gif12s)};
    importAll(files);
    EXPECT_EQ(model->status(), "Imported 5 files.");
    EXPECT_TRUE(dialogs.alerts.empty());
    ASSERT_EQ(handed.size(), 1u);
    const QList<MediaItem>& items = handed[0];
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(model->project().media, items);
    // Five files make a single undo step, not one each.
    EXPECT_EQ(model->undoStack().size(), 1u);

    const MediaItem& movie = items[0];
    EXPECT_EQ(movie.name, "movie");
    EXPECT_EQ(movie.url, QUrl::fromLocalFile(files[0]));
    EXPECT_TRUE(movie.hasVideo && movie.hasAudio && !movie.isImage);
    EXPECT_NEAR(movie.duration, 1.0, 0.1);
    EXPECT_EQ(movie.size, (SizeD {160, 120}));

    const MediaItem& sound = items[1];
    EXPECT_FALSE(sound.hasVideo);
    EXPECT_TRUE(sound.hasAudio);
    // A sound has no picture to measure, so it gets a full HD size.
    EXPECT_EQ(sound.size, (SizeD {1920, 1080}));

    const MediaItem& still = items[2];
    EXPECT_TRUE(still.isImage && still.hasVideo && !still.hasAudio);
    EXPECT_EQ(still.duration, 5.0);
    EXPECT_EQ(still.size, (SizeD {64, 48}));
    // The flag is optional, and an unset one counts as not animated.
    EXPECT_FALSE(still.animated.value_or(false));

    EXPECT_NEAR(items[3].duration, 2.0, 1e-6); // its own length, not a still's five seconds
    EXPECT_EQ(items[4].duration, 12.0);
    EXPECT_EQ(items[4].size, (SizeD {32, 24}));
    EXPECT_TRUE(items[3].animated.value_or(false));
}

TEST_F(Import, OneFileIsSingularAndTheSameFileTwiceGivesTwoItems)
{
    const QString still = file("still.png", Kind::still);
    importAll({still});
    EXPECT_EQ(model->status(), "Imported 1 file.");
    // The import doesn't merge repeats: the second item has the same URL but a new id, so a URL
    // can't serve as a key for media.
    importAll({still});
    ASSERT_EQ(model->project().media.size(), 2);
    EXPECT_NE(model->project().media[0].id, model->project().media[1].id);
}

TEST_F(Import, ProblemsGoIntoOneAlertAndChangeNothingElse)
{
    struct Case {
        QStringList files;
        QString title;
        QString message;
    };
    const QString notText = "notes.txt: this isn't a video, audio or picture file.";
    // The second case mixes three camera files with a text file: the three share one help text,
    // which comes first whatever the capitals in their extensions. In the last case the file is
    // never created; its place in the converted folder is enough to refuse it, so a converted copy
    // is not converted again.
    const Case cases[] = {
        {{file("notes.txt", Kind::text)}, "A file couldn't be imported", notText},
        {{file("a.crm", Kind::empty), file("notes.txt", Kind::text), file("b.CRM", Kind::empty),
             file("c.rmf", Kind::empty)},
            "Some files couldn't be imported", CameraVideo::crmHelp + "\n\n" + notText},
        {{file("broken.png", Kind::text)}, "A file couldn't be imported",
            "broken.png: the picture couldn't be opened. It may be damaged."},
        {{converted + "/" + "old.mts"}, "A file couldn't be imported",
            "old.mts: the converted copy still won't play on this computer."},
    };
    for (const Case& c : cases) {
        // Alerts pile up in the fixture, so each case has to start from none for the count of one
        // to hold.
        dialogs.alerts.clear();
        // Any text the import doesn't write itself will do; finding it again afterwards proves
        // that a failed import leaves the status alone.
        model->setStatus("before");
        importAll(c.files);
        ASSERT_EQ(dialogs.alerts.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(dialogs.alerts[0].first, c.title);
        EXPECT_EQ(dialogs.alerts[0].second, c.message);
        EXPECT_EQ(model->status(), "before");
    }
    // The callback isn't run with an empty list when nothing could be imported.
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(model->project().media.isEmpty());
    EXPECT_EQ(converterRuns(), 0);
}

// A text file named like a movie that lists other local files is refused before the converter
// could read what it names: by the import when the probe refused it, by the conversion queue when
// its extension sends it there directly. Nothing is converted or written.
TEST_F(Import, PlaylistsNamedLikeMoviesAreRefusedWithNothingWritten)
{
    // The listed movie is real and lies in the same folder as the playlist, so a reader that
    // followed the name would find something playable. The refusal can't be put down to a missing
    // file.
    const QString other = file("other.mov", Kind::movie);
    const QString name = QFileInfo(other).fileName();
    const struct {
        const char* kind;
        QByteArray text;
    } playlists[] = {
        {"HLS",
            "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + name.toUtf8()
                + "\n#EXT-X-ENDLIST\n"},
        {"concat", "ffconcat version 1.0\nfile '" + name.toUtf8() + "'\n"},
        {"DASH",
            "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
            "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" type=\"static\" "
            "mediaPresentationDuration=\"PT2S\"><Period><AdaptationSet><Representation id=\"1\" "
            "bandwidth=\"1000\"><BaseURL>"
                + name.toUtf8() + "</BaseURL></Representation></AdaptationSet></Period></MPD>\n"},
    };
    for (const auto& p : playlists) {
        for (const char* ext : {"mp4", "mts"}) {
            const QString path = media->path() + "/trip." + ext;
            QFile f(path);
            // The same two paths are written again for each playlist, so the old text must be cut
            // off first.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(p.text);
            // Closing flushes the text to disk; the import would otherwise meet an empty or
            // partial file.
            f.close();
            dialogs.alerts.clear();
            importAll({path});
            ASSERT_EQ(dialogs.alerts.size(), 1u) << p.kind << ext;
            const QString reason = "trip." + QString(ext)
                + ": it is a playlist or a list of other files, which can't be imported.";
            if (QString(ext) == "mp4") {
                EXPECT_EQ(dialogs.alerts[0].first, "A file couldn't be imported") << p.kind;
            } else {
                EXPECT_EQ(dialogs.alerts[0].first, "Couldn't convert trip.mts") << p.kind;
            }
            EXPECT_EQ(dialogs.alerts[0].second, reason) << p.kind << ext;
        }
    }
    EXPECT_EQ(converterRuns(), 0);
    EXPECT_TRUE(model->project().media.isEmpty());
    // Not even a partial output may be left behind in the converted folder.
    EXPECT_TRUE(QDir(converted).entryList(QDir::Files).isEmpty());
}

TEST_F(Import, ConversionsRunInOrderAndAFailureStopsNothing)
{
    // The sources can be empty because the script looks only at the name and copies the ready-made
    // movie in place of a real conversion.
    const QStringList sources {
        file("one.mts", Kind::empty), file("bad.mts", Kind::empty), file("three.avi", Kind::empty)};
    ingest->importMedia(
        *model, urls(sources), false, [this](const QList<MediaItem>& items) { handed.push_back(items); });
    // The run itself only hands the files over: no status of its own, no callback.
    ASSERT_TRUE(test::runUntil([this] { return !model->conversions().isEmpty(); }));
    EXPECT_EQ(model->status(),
        "Converting 3 files to ProRes with the built-in converter (saved in Videos \u203A Tavrix "
        "Converted)\u2026");
    EXPECT_TRUE(handed.empty());
    ASSERT_TRUE(test::runUntil([this] { return ingest->busy() == 0; }));

    // The failed run counts too: three.avi was still converted after bad.mts gave an error.
    EXPECT_EQ(converterRuns(), 3);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, "Couldn't convert bad.mts");
    EXPECT_EQ(dialogs.alerts[0].second,
        "The file uses a format or codec Tavrix can't read, or it is damaged. (Converter said: Invalid data "
        "found "
        "when processing input)");
    // Rows of finished conversions are gone, and the failed one stays with its error.
    ASSERT_EQ(model->conversions().size(), 1);
    EXPECT_EQ(model->conversions()[0].source, QUrl::fromLocalFile(sources[1]));
    EXPECT_EQ(model->conversions()[0].error, dialogs.alerts[0].second);
    // Each converted copy came in through its own import, with the callback.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0][0].name, "one (ProRes)");
    EXPECT_EQ(handed[1][0].name, "three (ProRes)");
    EXPECT_EQ(model->project().media.size(), 2);
    // Each copy is imported alone, so the last status speaks of one file although two came in.
    EXPECT_EQ(model->status(), "Imported 1 file.");
}

TEST_F(Import, ASiblingOfTheConvertedFolderIsNotInsideIt)
{
    // The folder name begins with the whole name of the converted folder. A plain comparison of
    // leading text would take the file for a converted copy and refuse it, as happens to old.mts
    // above.
    const QString sibling = file("Tavrix Converted 2/x.mts", Kind::empty);
    importAll({sibling});
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(converterRuns(), 1);
    ASSERT_EQ(model->project().media.size(), 1);
}

// Nothing but a regular file is opened or converted. Were a FIFO opened, the main thread (or the
// converter's child, which here reads its source) would wait for ever: the run would never end and
// the test would hang rather than pass.
TEST_F(Import, WhatIsNotARegularFileIsRefusedUnopenedAndTheRestImports)
{
    // This script reads its source, unlike the one from SetUp, so a FIFO that slipped through
    // would block it.
    useConverter(QStringLiteral("cat \"${10}\" > \"$out\""));
    const QString targets = media->path() + "/targets";
    QDir().mkpath(targets);
    QDir().mkpath(media->path() + "/folder");
    auto link = [&](const QString& target, const QString& name) {
        const QString path = media->path() + "/" + name;
        EXPECT_TRUE(QFile::link(target, path)) << name.toStdString();
        return path;
    };
    auto fifo = [&](const QString& name) { return test::makeFifo(media->path() + "/" + name); };
    const QString still = file("still.png", Kind::still);
    fifo("folder/a.png");
    // The link itself looks harmless, so the check has to follow it to the FIFO at its end.
    link(test::makeFifo(targets + "/b"), "folder/b.mov");
    file("folder/c.png", Kind::still);
    // The folder is expanded where it stands, so a.png, b.mov and c.png take their turn after
    // via-link.avi and before tone.wav.
    const QStringList files {fifo("pipe.png"), still, fifo("pipe.gif"),
        link(test::makeFifo(targets + "/1"), "via-link.png"), fifo("pipe.mov"), link(still, "linked.png"),
        fifo("pipe.mts"), link(test::makeFifo(targets + "/2"), "via-link.avi"), media->path() + "/folder",
        file("tone.wav", Kind::sound)};

    importAll(files);

    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, "Some files couldn't be imported");
    QStringList lines;
    // The alert lists the refused files in import order, those from the folder last, and names a
    // link by its own name rather than its target's.
    for (const char* name :
        {"pipe.png", "pipe.gif", "via-link.png", "pipe.mov", "pipe.mts", "via-link.avi", "a.png", "b.mov"})
        lines << QString(name) + ": this isn't a regular file.";
    EXPECT_EQ(dialogs.alerts[0].second, lines.join("\n\n"));
    QStringList names;
    for (const MediaItem& m : model->project().media)
        names << m.name;
    // A link to a regular file is accepted and takes the link's name.
    EXPECT_EQ(names, (QStringList {"still", "linked", "c", "tone"}));
    EXPECT_EQ(model->status(), "Imported 4 files.");
    // The .mts and .avi entries would normally go to the converter, so a count of 0 shows they
    // were refused before that.
    EXPECT_EQ(converterRuns(), 0);
    EXPECT_TRUE(model->conversions().isEmpty());
}

// The conversion queue checks its sources too: a FIFO handed to it fails on its own row and the
// conversions after it go on. The converter reads its source, so a FIFO handed to it would hold
// the batch for ever; the last source's copy exists already, so no child process runs at all.
TEST_F(Import, AConversionOfAFifoFailsAndTheBatchGoesOn)
{
    useConverter(QStringLiteral("cat \"${10}\" > \"$out\""));
    const QString pipe = test::makeFifo(media->path() + "/pipe.mts");
    const QString linked = media->path() + "/linked.mkv";
    ASSERT_TRUE(QFile::link(test::makeFifo(media->path() + "/target"), linked));
    // This is the name the queue gives to the copy of after.mts, so it finds the copy and imports
    // it without a run.
    ASSERT_TRUE(QFile::copy(media->path() + "/copy-source.mov", converted + "/after (ProRes).mov"));
    // Calls the queue directly, because importMedia would refuse the two FIFOs before they got
    // there.
    ingest->startConversions(*model, urls({pipe, linked, file("after.mts", Kind::empty)}), false,
        [this](const QList<MediaItem>& items) { handed.push_back(items); });
    ASSERT_TRUE(test::runUntil([this] { return ingest->busy() == 0; }));

    // The queue shows one alert for each failed source, whereas an import gathers its problems
    // into one.
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(dialogs.alerts[0],
        std::pair(QString("Couldn't convert pipe.mts"), QString("pipe.mts isn't a regular file.")));
    EXPECT_EQ(dialogs.alerts[1],
        std::pair(QString("Couldn't convert linked.mkv"), QString("linked.mkv isn't a regular file.")));
    EXPECT_EQ(converterRuns(), 0);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0][0].name, "after (ProRes)");
    ASSERT_EQ(model->conversions().size(), 2);
    EXPECT_EQ(model->conversions()[0].error, "pipe.mts isn't a regular file.");
    EXPECT_EQ(model->conversions()[1].error, "linked.mkv isn't a regular file.");
}

// An animated picture becomes a clip of one pass, however short; a still keeps its five seconds.
TEST_F(Import, AnimatedPicturesArePlacedAtTheirOwnLength)
{
    importAll(
        {file("short.gif", Kind::gif2s), file("brief.webp", Kind::webp2s), file("still.png", Kind::still)},
        true);
    // Lengths are keyed by clip name, so a size of 3 means that each of the three differently
    // named files was placed.
    QMap<QString, double> lengths;
    for (const Track& t : model->project().tracks)
        for (const Clip& c : t.clips)
            lengths[c.name] = c.duration;
    ASSERT_EQ(lengths.size(), 3) << model->status().toStdString();
    EXPECT_NEAR(lengths.value("short", 0), 2.0, 1e-6);
    EXPECT_NEAR(lengths.value("brief", 0), 2.0, 1e-6);
    EXPECT_NEAR(lengths.value("still", 0), 5.0, 1e-9);
    const auto webp = std::find_if(model->project().media.begin(), model->project().media.end(),
        [](const MediaItem& m) { return m.url.fileName() == "brief.webp"; });
    // The iterator is dereferenced below, so the test must stop here if the file wasn't found.
    ASSERT_NE(webp, model->project().media.end());
    EXPECT_TRUE(webp->animated.value_or(false));
    EXPECT_NEAR(webp->duration, 2.0, 1e-6);
}

TEST_F(Import, PlacingPutsEachNewItemOnTheTimeline)
{
    importAll({file("still.png", Kind::still), file("tone.wav", Kind::sound)}, true);
    int video = 0, audio = 0;
    for (const Track& t : model->project().tracks)
        for (const Clip& c : t.clips) {
            // The two clips go to tracks of different kinds, so the second isn't pushed behind the
            // first and both start at 0.
            EXPECT_EQ(c.start, 0.0);
            (t.kind == TrackKind::video ? video : audio) += 1;
        }
    EXPECT_EQ(video, 1);
    EXPECT_EQ(audio, 1);
}

} // namespace
} // namespace tx
