/*
 * Follows a drag or a file choice from raw URLs to clips on the timeline. Dropped text becomes
 * items, the scheduler later delivers them as local files, known media is placed at once, and the
 * rest goes to an import hook that the fixture replaces. A placing test therefore runs in a fixed
 * order: call dropFiles, run the scheduler, call the kept callback with made-up media, and read
 * the clips back with placed(). The last test checks that the open panel's filter agrees with what
 * the import can take.
 */
#include "media/media_drops.h"

#include "media/camera_video.h"
#include "media/import_run.h"
#include "support/editor_fixture.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace tx {
namespace {

// A model whose import is a fake: each call is kept, and the test ends it with the items it makes.
class Drops : public test::EditOps {
protected:
    struct Import {
        QList<QUrl> files;
        bool place;
        std::function<void(const QList<MediaItem>&)> then;
    };

    void SetUp() override
    {
        // The fake only records the call. No media arrives until a test calls the kept callback,
        // which lets a test look at the timeline between the request and its end.
        hooks.importMedia = [this](EditorModel&, const QList<QUrl>& files, bool place,
                                std::function<void(const QList<MediaItem>&)> then) {
            imports.push_back({files, place, std::move(then)});
        };
        make();
    }

    static MediaItem movie(const QString& path, double duration)
    {
        MediaItem m = media(duration, false);
        // The name is the last part of the path, so "/m/a.mov" gives "a.mov", the clip name the
        // tests expect from placed().
        m.name = path.section('/', -1);
        m.url = QUrl::fromLocalFile(path);
        return m;
    }
    static QList<DroppedItem> dropped(const QStringList& urls)
    {
        QMimeData mime;
        QByteArray list;
        // The strings go in unparsed, so web links and paths with ".." reach the code under test
        // exactly as a drag would carry them.
        for (const QString& url : urls)
            list += url.toUtf8() + "\r\n";
        mime.setData("text/uri-list", list);
        return DroppedItem::fromMimeData(mime);
    }
    // A timeline that is not empty (a drop on an empty one starts at 0), plus the given media.
    void loadWith(const QList<MediaItem>& media)
    {
        Project p;
        p.media = media;
        // placed() leaves this clip out by its name, so no test media may be called "existing".
        p.tracks[4].clips = {test::makeClip("existing", 0, 1)};
        load(p);
    }
    // (track index, start, media name) of every clip placed by the drop.
    std::vector<std::tuple<int, double, QString>> placed() const
    {
        std::vector<std::tuple<int, double, QString>> out;
        for (int i = 0; i < int(project().tracks.size()); ++i)
            for (const Clip& c : project().tracks[i].clips)
                if (c.name != "existing")
                    out.push_back({i, c.start, c.name});
        return out;
    }

    std::vector<Import> imports;
};

TEST_F(Drops, TheUrlListOfADragGivesOneItemPerEntry)
{
    QMimeData mime;
    // Four lines give two items: the comment and the blank line are skipped, and the web link is
    // kept at this stage.
    mime.setData("text/uri-list", "# a comment\r\nfile:///tmp/a.mov\r\n\r\nhttps://example.com/b\r\n");
    const auto items = DroppedItem::fromMimeData(mime);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].data, "file:///tmp/a.mov");
    EXPECT_EQ(items[1].data, "https://example.com/b");

    QMimeData text;
    // A link carried as plain text is not a URL list, so it gives no items.
    text.setText("https://example.com/b");
    EXPECT_TRUE(DroppedItem::fromMimeData(text).isEmpty());
}

TEST_F(Drops, UrlsArriveLaterOnTheMainThreadAsCleanedLocalFiles)
{
    // The optional tells a callback that has not run from one that ran with an empty list.
    std::optional<QList<QUrl>> got;
    loadFileURLs(scheduler, log,
        dropped({"file:///tmp/x/../a.mov", "https://example.com/b", "file:///tmp/c.wav"}),
        [&](const QList<QUrl>& urls) { got = urls; });
    EXPECT_FALSE(got);
    scheduler.runPending();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (QList<QUrl> {QUrl::fromLocalFile("/tmp/a.mov"), QUrl::fromLocalFile("/tmp/c.wav")}));
    const QString text = logText();
    EXPECT_TRUE(text.contains("drop")) << text.toStdString();
    EXPECT_TRUE(text.contains("a dropped item had no readable file URL")) << text.toStdString();

    // With no items at all the callback is not run, even after the scheduler has had its turn.
    bool called = false;
    loadFileURLs(scheduler, log, {}, [&](const QList<QUrl>&) { called = true; });
    scheduler.runPending();
    EXPECT_FALSE(called);
}

TEST_F(Drops, NoUrlIsRefusedAndAWebLinkAloneCannotBeRead)
{
    // An empty drop is refused at once. The next call returns true although its link is unusable,
    // because that is found out only when the scheduler runs; the failure then shows in the
    // status.
    EXPECT_FALSE(dropFiles(*model, {}, 0, 1));
    EXPECT_TRUE(dropFiles(*model, dropped({"https://example.com/movie.mp4"}), 0, 1));
    scheduler.runPending();
    EXPECT_EQ(model->status(), "Couldn't read the dropped file.");
    EXPECT_TRUE(logText().contains("a dropped item had no readable file URL"));
    EXPECT_TRUE(imports.empty());
    EXPECT_TRUE(placed().empty());
}

TEST_F(Drops, NewFilesOnATrackLineUpFromTheDropTime)
{
    loadWith({});
    ASSERT_TRUE(dropFiles(*model, dropped({"file:///m/a.mov", "file:///m/b.mov"}), 1, 10));
    scheduler.runPending();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(
        imports[0].files, (QList<QUrl> {QUrl::fromLocalFile("/m/a.mov"), QUrl::fromLocalFile("/m/b.mov")}));
    // The import is told not to place anything, since the drop does that itself in the callback:
    // a.mov at 10, then b.mov at 10 + 4 = 14.
    EXPECT_FALSE(imports[0].place);
    imports[0].then({movie("/m/a.mov", 4), movie("/m/b.mov", 6)});
    EXPECT_EQ(
        placed(), (std::vector<std::tuple<int, double, QString>> {{1, 10.0, "a.mov"}, {1, 14.0, "b.mov"}}));
}

// In these cases both a missing track and an index past the end lead to new tracks. A negative or
// NaN time counts as 0, so the second item starts at 0 + 4 = 4; a drop at 10 puts it at 10 + 4 =
// 14, even though the first clip moves to 0.
struct NewTrackCase {
    const char* name;
    std::optional<int> track;
    double at;
    double second; // start of the second item, on its own new track
};

// GoogleTest finds this by its name and prints the case name when a test fails.
void PrintTo(const NewTrackCase& c, std::ostream* os)
{
    *os << c.name;
}

class DropsOnNewTracks : public Drops, public testing::WithParamInterface<NewTrackCase> { };

TEST_P(DropsOnNewTracks, EachItemGetsItsOwnTrackTheFirstAtZeroOnAnEmptyTimeline)
{
    const auto& c = GetParam();
    // Snapping could pull a start to a nearby edge, and the test compares exact times.
    model->setSnapping(false);
    const auto tracksBefore = project().tracks.size();
    ASSERT_TRUE(dropFiles(*model, dropped({"file:///m/a.mov", "file:///m/b.mov"}), c.track, c.at));
    scheduler.runPending();
    ASSERT_EQ(imports.size(), 1u);
    imports[0].then({movie("/m/a.mov", 4), movie("/m/b.mov", 6)});
    EXPECT_EQ(project().tracks.size(), tracksBefore + 2);
    std::vector<double> starts;
    for (const auto& [track, start, name] : placed())
        starts.push_back(start);
    // Sorting keeps the check independent of the order in which the new tracks are inserted.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<double> {0, c.second}));
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, DropsOnNewTracks,
    testing::Values(NewTrackCase {"NoTrack", std::nullopt, 10, 14},
        NewTrackCase {"TrackOutOfRange", 99, 10, 14}, NewTrackCase {"NegativeTime", std::nullopt, -3, 4},
        NewTrackCase {"NotANumber", std::nullopt, std::nan(""), 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drops, KnownItemsArePlacedAtOnceBeforeTheNewOnes)
{
    loadWith({movie("/m/known.mov", 3)});
    // The new file first in the drop; the known one, named with a detour, is still placed first.
    ASSERT_TRUE(dropFiles(
        *model, dropped({"file:///m/new.mov", "file:///m/x/../known.mov", "file:///m/known.mov"}), 2, 5));
    // The path with ".." is matched to the known file once it is cleaned. Naming that file twice
    // gives two clips, at 5 and 5 + 3 = 8, and the new file follows at 8 + 3 = 11.
    scheduler.runPending();
    EXPECT_EQ(placed(),
        (std::vector<std::tuple<int, double, QString>> {{2, 5.0, "known.mov"}, {2, 8.0, "known.mov"}}));
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].files, QList<QUrl> {QUrl::fromLocalFile("/m/new.mov")});
    imports[0].then({movie("/m/new.mov", 2)});
    EXPECT_EQ(placed(),
        (std::vector<std::tuple<int, double, QString>> {
            {2, 5.0, "known.mov"}, {2, 8.0, "known.mov"}, {2, 11.0, "new.mov"}}));
}

TEST_F(Drops, TheOpenPanelImportsWhatWasChosenOntoTheTimeline)
{
    std::vector<FileDialogs::OpenPanel> shown;
    QList<QUrl> answer;
    // The panel reads answer by reference, so changing it below changes the next reply; while it
    // is empty it stands for a cancelled panel.
    const OpenFilesPanel panel = [&](const FileDialogs::OpenPanel& p) {
        shown.push_back(p);
        return answer;
    };
    chooseMedia(*model, panel);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message,
        QString::fromUtf8(
            "Choose video, audio, photos or camera RAW files (Canon CR2 / CR3, MP4, MOV, MTS, MXF…)"));
    EXPECT_TRUE(shown[0].allowed.mimeTypes.contains("audio/*"));
    EXPECT_TRUE(shown[0].allowed.extensions.contains("mts"));
    EXPECT_TRUE(imports.empty()); // cancelled

    answer = {QUrl::fromLocalFile("/m/b.mov"), QUrl::fromLocalFile("/m/a.mov")};
    chooseMedia(*model, panel);
    ASSERT_EQ(imports.size(), 1u);
    // The chosen order is kept, b before a, and unlike a drop this import is asked to place the
    // items itself.
    EXPECT_EQ(imports[0].files, answer);
    EXPECT_TRUE(imports[0].place);
}

// The panel offers every file the import takes: with a filter that hides sound files and stills,
// the desktop's file chooser drops their typed names from a choice of several without a word.
TEST(MediaFileTypes, ThePanelOffersEveryKindTheImportTakes)
{
    const QStringList extensions = mediaFileTypes().extensions;
    const char* kinds[] = {"mp4", "mov", "m4v", "mkv", "mts", "mxf", "avi", // movies
        "wav", "mp3", "m4a", "aac", "flac", "ogg", "aif", "aiff", // sound
        "png", "jpg", "jpeg", "gif", "webp", "tif", "tiff", "bmp", "heic", // stills and animations
        "cr2", "cr3", "nef", "arw", "dng"}; // camera raw
    for (const char* ext : kinds) {
        EXPECT_TRUE(extensions.contains(QString::fromLatin1(ext))) << ext;
        // Both spellings are listed, so a file named in capitals passes a filter that compares
        // case.
        EXPECT_TRUE(extensions.contains(QString::fromLatin1(ext).toUpper())) << ext << " in capitals";
    }
    // Each offered extension is one the import reads, converts or decodes as a raw still.
    for (const QString& ext : importableExtensions()) {
        const ImportRun::ContentType kind = ImportRun::contentType(QStringLiteral("f.") + ext);
        EXPECT_TRUE(CameraVideo::importExtensions().contains(ext) || kind == ImportRun::ContentType::picture
            || kind == ImportRun::ContentType::audiovisual)
            << ext.toStdString();
    }
    // These guard against a filter so wide that the checks above would pass for nothing.
    for (const char* ext : {"txt", "pdf", "tavrix", "json"})
        EXPECT_FALSE(extensions.contains(QString::fromLatin1(ext))) << ext;
}

} // namespace
} // namespace tx
