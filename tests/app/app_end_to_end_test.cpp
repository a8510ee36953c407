// The composed program end to end, driven through its widgets and menus: files dropped on the
// timeline, their thumbnails and waveforms, a transition chosen for a cut, titles from the
// Timeline menu, background exports with their badge and list, and a timeline with a gap and
// trailing music exported and played to its end. The movies are generated at 320×180; the
// exports are read back with the ffmpeg program.
#include "app_driver.h"

#include "editor/frame_grid.h"

#include "editor/export_job.h"
#include "platform/media/player.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/window/export_job_row.h"
#include "ui/window/exports_badge.h"
#include "ui/window/exports_list.h"
#include "ui/window/top_bar.h"

#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <cmath>

namespace tx::test {

namespace {

constexpr int fps = 30; // the project's frame rate

// The mean colour of a rectangle of an image.
std::array<double, 3> meanColour(const QImage& image, const QRect& area)
{
    std::array<double, 3> sum {};
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
            ++n;
        }
    for (double& v : sum)
        v /= std::max(n, 1);
    return sum;
}

// How many distinct colours a rectangle holds, each channel cut to 3 bits.
int colourCount(const QImage& image, const QRect& area)
{
    QSet<int> seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            seen.insert((qRed(c) >> 5) << 6 | (qGreen(c) >> 5) << 3 | (qBlue(c) >> 5));
        }
    return int(seen.size());
}

// The toolbar's menu button of that title in the row the toolbar shows.
QToolButton* toolbarMenu(TimelineToolbar* toolbar, const QStringList& titles)
{
    for (QToolButton* b : toolbar->findChildren<QToolButton*>())
        if (titles.contains(b->text()) && b->isVisible() && b->menu())
            return b;
    return nullptr;
}

// The action of that title in a menu or one of its submenus.
QAction* findIn(QMenu* menu, const QStringList& path)
{
    QAction* found = nullptr;
    for (const QString& title : path) {
        if (!menu)
            return nullptr;
        found = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == title)
                found = a;
        if (!found)
            return nullptr;
        menu = found->menu();
    }
    return found;
}

std::array<int, 3> channels(QRgb c)
{
    return {qRed(c), qGreen(c), qBlue(c)};
}

// The sum of the three channels' distances between two colours.
int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Per channel of every pixel: the mean distance between two pictures of one size.
double meanDistance(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += distance(a.pixel(x, y), b.pixel(x, y));
    return sum / (3.0 * a.width() * a.height());
}

class AppEndToEnd : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        sources = makeTempDir().release();
        // A moving pattern with a tone, three seconds, and a green picture with another tone, two; both
        // tones at 7/8 of full scale, so their waveforms fill most of a block's height.
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("pattern.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=3", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=3,volume=7", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("green.mp4")),
            {"-f", "lavfi", "-i", "color=c=0x10C040:size=320x180:rate=30:duration=2", "-f", "lavfi", "-i",
                "sine=frequency=660:sample_rate=48000:duration=2,volume=7", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }
    static QUrl source(const char* name)
    {
        return QUrl::fromLocalFile(sources->filePath(QString::fromUtf8(name)));
    }

    // Drops the pattern and the green movie together near the start of the bottom video track and
    // waits for both clips. The first lands at 0 on the empty timeline and the second at the drop
    // time plus the first's length, which snaps to the first's end from this near.
    void dropBothMovies()
    {
        const int track = videoTrack();
        ASSERT_GE(track, 0);
        ASSERT_NO_FATAL_FAILURE(
            dropFiles(pointAt(track, 0.05), {source("pattern.mp4"), source("green.mp4")}));
        ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 2; }, importWait))
            << "the dropped movies never reached the timeline; status: " << model().status().toStdString();
    }

    static inline QTemporaryDir* sources = nullptr;
};

TEST_F(AppEndToEnd, DroppedMoviesLandEndToEndWithThumbnailsAndWaveforms)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(dropBothMovies());
    const int track = videoTrack();
    const QList<Clip> placed = clips(track);
    EXPECT_EQ(placed[0].name, QStringLiteral("pattern"));
    EXPECT_EQ(placed[1].name, QStringLiteral("green"));
    EXPECT_NEAR(placed[0].start, 0, 1e-9);
    EXPECT_NEAR(placed[0].duration, 3, 0.05);
    // On the first frame at or after the first one's end: it follows it on the frame grid.
    EXPECT_NEAR(placed[1].start, FrameGrid::atOrAfter(placed[0].end(), model().project().settings.fps), 1e-9)
        << "the second clip follows the first";
    EXPECT_NEAR(placed[1].duration, 2, 0.05);
    const MediaItem pattern = *media(placed[0]);
    const MediaItem green = *media(placed[1]);
    EXPECT_TRUE(pattern.hasVideo && pattern.hasAudio);
    EXPECT_TRUE(green.hasVideo && green.hasAudio);

    // The timeline's own look-ups, the ones its clip blocks draw from.
    const TimelineDropServices& services = lanes()->services();
    ASSERT_TRUE(services.thumbs && services.wave);
    auto waveComplete
        = [&](const MediaItem& item) { return services.wave(item).buckets >= int(item.duration * 100) - 5; };
    ASSERT_TRUE(waitUntil(
        [&] {
            return !services.thumbs(pattern).isEmpty() && !services.thumbs(green).isEmpty()
                && waveComplete(pattern) && waveComplete(green);
        },
        importWait))
        << "thumbnails " << services.thumbs(pattern).size() << ", " << services.thumbs(green).size()
        << "; buckets " << services.wave(pattern).buckets << ", " << services.wave(green).buckets;

    for (const QImage& thumb : services.thumbs(pattern)) {
        ASSERT_FALSE(thumb.isNull());
        EXPECT_GT(colourCount(thumb, thumb.rect()), 12) << "a pattern thumbnail is flat";
    }
    for (const QImage& thumb : services.thumbs(green)) {
        ASSERT_FALSE(thumb.isNull());
        const auto c = meanColour(thumb, thumb.rect());
        EXPECT_NEAR(c[0], 0x10, 12);
        EXPECT_NEAR(c[1], 0xC0, 12);
        EXPECT_NEAR(c[2], 0x40, 12);
    }
    // Both tones at 7/8 of full scale, across the whole clip.
    for (const MediaItem& item : {pattern, green}) {
        const TimelineDropServices::Wave wave = services.wave(item);
        ASSERT_TRUE(wave.range);
        for (double from : {0.1, 0.9, item.duration - 0.3}) {
            const WaveRange r = wave.range(from, from + 0.2);
            EXPECT_NEAR(r.max, 0.875, 0.06) << item.name.toStdString() << " at " << from;
            EXPECT_NEAR(r.min, -0.875, 0.06) << item.name.toStdString() << " at " << from;
        }
    }

    // The blocks as the lanes paint them. Without thumbnails a picture block is the track's flat
    // fill below its badge row: the pattern's block shows many colours, the green clip's is green.
    const QImage picture = lanes()->grab().toImage();
    auto band = [&](int trackIndex, const Clip& clip, double from, double to) {
        const TimelineRow r = row(trackIndex);
        return QRectF(xAt(clip.start) + 24, r.y + r.height * from,
            clip.duration * model().viewport().pps() - 48, r.height * (to - from))
            .toAlignedRect()
            .intersected(picture.rect());
    };
    ASSERT_GT(band(track, placed[0], 0.5, 0.7).width(), 100);
    EXPECT_GT(colourCount(picture, band(track, placed[0], 0.5, 0.7)), 12)
        << "the pattern's block shows no thumbnails";
    const auto g = meanColour(picture, band(track, placed[1], 0.5, 0.7));
    EXPECT_GT(g[1] - std::max(g[0], g[2]), 60)
        << "the green clip's block shows no green thumbnails: " << g[0] << "," << g[1] << "," << g[2];

    // The sound of each movie went to an audio track as a linked clip, whose block draws the
    // waveform in white over its fill: just under the middle line the tone covers the block.
    for (const Clip& clip : placed) {
        ASSERT_TRUE(clip.linkID) << clip.name.toStdString();
        int soundTrack = -1;
        std::optional<Clip> sound;
        const QList<Track>& tracks = model().project().tracks;
        for (int i = 0; i < tracks.size(); ++i)
            for (const Clip& c : tracks[i].clips)
                if (tracks[i].kind == TrackKind::audio && c.linkID == clip.linkID) {
                    soundTrack = i;
                    sound = c;
                }
        ASSERT_TRUE(sound) << "no sound clip for " << clip.name.toStdString();
        const auto wave = meanColour(picture, band(soundTrack, *sound, 0.55, 0.65));
        const auto fill = meanColour(picture, band(soundTrack, *sound, 0.8, 0.84));
        EXPECT_GT(wave[0] - fill[0], 60) << "no waveform in the block of " << sound->name.toStdString()
                                         << ": " << wave[0] << " over a fill of " << fill[0];
    }
}

TEST_F(AppEndToEnd, ATransitionChosenForTheCutIsExportedMixingBothClips)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(dropBothMovies());
    const int track = videoTrack();
    TrackLanesView* view = lanes();
    const double pps = model().viewport().pps();

    // A transition mixes the outgoing clip's media past its end, and the dropped pattern ends at
    // its media's end: its right edge is dragged one second in, then the green clip one second
    // left to meet it again.
    const QPointF edge = pointAt(track, clips(track)[0].end()) - QPointF(3, 0); // on its right-hand handle
    drag(view, edge, edge - QPointF(pps, 0));
    ASSERT_TRUE(waitUntil([&] { return std::abs(clips(track)[0].duration - 2) < 1e-6; }, 5000))
        << "the trim left the pattern at " << clips(track)[0].duration << " s";
    Clip green = clips(track)[1];
    drag(view, pointAt(track, green.start + green.duration / 2),
        pointAt(track, green.start + green.duration / 2 - 1));
    ASSERT_TRUE(waitUntil([&] { return std::abs(clips(track)[1].start - 2) < 1e-6; }, 5000))
        << "the move left the green clip at " << clips(track)[1].start << " s";
    green = clips(track)[1];
    ASSERT_EQ(model().cuts(track).size(), 1);

    // A click on the cut's mark selects it (and opens no menu of its own); the toolbar's menu puts
    // a transition on every cut.
    click(view, QPointF(xAt(2), row(track).bottom() - 10));
    EXPECT_EQ(model().selectedCuts(), QSet<QUuid> {green.id}) << model().status().toStdString();
    QToolButton* button = toolbarMenu(app->view().compact()->timeline()->toolbar(),
        {QStringLiteral("TRANSITION ON ALL CUTS"), QStringLiteral("ALL CUTS")});
    ASSERT_TRUE(button);
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    QAction* dissolve
        = findIn(button->menu(), {QStringLiteral("Dissolve"), QStringLiteral("Cross Dissolve")});
    ASSERT_TRUE(dissolve) << "no Dissolve > Cross Dissolve in the transition menu";
    dissolve->trigger();
    button->menu()->hide();
    // Every cut: the pictures' and their sounds'.
    EXPECT_EQ(model().status(), QStringLiteral("Added Cross Dissolve to 2 cuts."));
    green = clips(track)[1];
    ASSERT_TRUE(green.transitionIn);
    EXPECT_EQ(green.transitionIn->engine, QStringLiteral("dissolve"));
    EXPECT_DOUBLE_EQ(green.transitionIn->duration, 1.0);

    const QString movie = out(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    ASSERT_EQ(dialogs.savePanels.size(), 1u);
    EXPECT_EQ(dialogs.savePanels[0].nameField, QStringLiteral("Untitled.mp4"));

    // The export against each clip's own pictures: before the cut the pattern, after the
    // transition the green clip, and halfway through the transition (2.5 s) an even mix of the
    // pattern's picture at 2.5 s of its media and the green one.
    const QSize small(64, 36);
    auto exported = [&](double t) { return frame(movie, int(std::lround(t * fps)), small); };
    auto patternAt
        = [&](double t) { return frame(sources->filePath("pattern.mp4"), int(std::lround(t * 30)), small); };
    const QImage greenPicture = frame(sources->filePath("green.mp4"), 15, small);
    ASSERT_FALSE(greenPicture.isNull());
    const QImage before = exported(1.5);
    const QImage after = exported(3.5);
    const QImage middle = exported(2.5);
    ASSERT_FALSE(before.isNull() || after.isNull() || middle.isNull()) << "the export cannot be decoded";
    EXPECT_LT(meanDistance(before, patternAt(1.5)), 6) << "the pattern before the cut";
    EXPECT_LT(meanDistance(after, greenPicture), 6) << "the green clip after the transition";

    const QImage outgoing = patternAt(2.5);
    EXPECT_GT(meanDistance(middle, outgoing), 20) << "the middle of the transition is the pattern alone";
    EXPECT_GT(meanDistance(middle, greenPicture), 20) << "the middle of the transition is green alone";
    // Between the two pictures, channel by channel, and close to their even mix.
    int outside = 0, compared = 0;
    double offMix = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const auto m = channels(middle.pixel(x, y));
            const auto a = channels(outgoing.pixel(x, y));
            const auto b = channels(greenPicture.pixel(x, y));
            for (int c = 0; c < 3; ++c) {
                outside += m[c] < std::min(a[c], b[c]) - 10 || m[c] > std::max(a[c], b[c]) + 10;
                offMix += std::abs(m[c] - (a[c] + b[c]) / 2.0);
                ++compared;
            }
        }
    EXPECT_LT(outside, compared / 50) << "of " << compared << " channels, " << outside << " lie outside both";
    EXPECT_LT(offMix / compared, 8) << "the middle is no even mix";
}

// The Timeline menu's "Add Title" submenu lists the title templates.
TEST_F(AppEndToEnd, ATitleFromTheTimelineMenuIsInTheExportedPicture)
{
    QAction* firstTemplate = nullptr;
    if (QAction* titles = menuItem({QStringLiteral("Timeline"), QStringLiteral("Add Title")});
        titles && titles->menu())
        for (QAction* a : titles->menu()->actions())
            if (!a->isSeparator() && !a->menu()) {
                firstTemplate = a;
                break;
            }
    if (!firstTemplate)
        GTEST_SKIP() << "the Timeline menu has no Add Title submenu yet";

    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0), {source("green.mp4")}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait));
    // The title goes in at the playhead: Home puts it at the start.
    key(Qt::Key_Home);
    ASSERT_EQ(model().playhead(), 0.0);
    ASSERT_TRUE(firstTemplate->isEnabled());
    firstTemplate->trigger();
    std::optional<Clip> title;
    for (const Track& t : model().project().tracks)
        for (const Clip& c : t.clips)
            if (c.kind == Clip::ClipKind::title)
                title = c;
    ASSERT_TRUE(title) << "no title clip after " << firstTemplate->text().toStdString();
    ASSERT_LT(title->start, 1.0);
    ASSERT_GT(title->end(), 1.0);

    const QString movie = out(QStringLiteral("title.mp4"));
    ASSERT_TRUE(exportMovie(movie));
    // At 1 s the frame without the title is the green picture everywhere. With it, the pixels
    // that differ strongly from that green make up the title: a sizeable area, outside of which
    // the picture stays green.
    const QSize size(480, 270);
    const QImage picture = frame(movie, fps, size);
    const QImage green = frame(sources->filePath("green.mp4"), 30, size);
    ASSERT_FALSE(picture.isNull() || green.isNull());
    QRect area;
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (distance(picture.pixel(x, y), green.pixel(x, y)) > 150) {
                ++differing;
                area |= QRect(x, y, 1, 1);
            }
        }
    EXPECT_GT(differing, size.width() * size.height() / 200) << "the title hardly shows";
    EXPECT_GT(area.width(), size.width() / 6) << "the title's area is narrow";
    int changedOutside = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (!area.adjusted(-8, -8, 8, 8).contains(x, y))
                changedOutside += distance(picture.pixel(x, y), green.pixel(x, y)) > 30;
    EXPECT_LT(changedOutside, size.width() * size.height() / 500) << "the picture changed outside the title";
}

TEST_F(AppEndToEnd, AnExportShowsItsProgressOnTheBadgeAndItsFileInTheList)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0), {source("green.mp4")}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait));
    auto* badge = app->view().topBar()->findChild<ExportsBadge*>();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isVisible()) << "the badge shows before any export";

    // What the badge says on every pass of the event loop while the job runs.
    static const QRegularExpression percent(QStringLiteral("^(\\d+)%"));
    QSet<int> shown;
    bool hidden = false;
    const QString movie = out(QStringLiteral("progress.mp4"));
    ASSERT_TRUE(exportMovie(movie, [&] {
        if (!badge->running())
            return;
        hidden = hidden || !badge->isVisible();
        const QRegularExpressionMatch m = percent.match(badge->caption());
        if (m.hasMatch())
            shown.insert(m.captured(1).toInt());
    }));
    EXPECT_FALSE(hidden) << "the badge hid while the export ran";
    ASSERT_FALSE(shown.isEmpty()) << "the badge never showed the running job";
    const auto between = std::count_if(shown.begin(), shown.end(), [](int p) { return p > 0 && p < 100; });
    EXPECT_GE(between, 1) << "the badge showed no progress between 0 and 100 %";

    // Done: the tick and "EXPORTS"; a click shows the list with the finished file.
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FALSE(badge->running());
    EXPECT_EQ(badge->caption(), QStringLiteral("EXPORTS"));
    QTest::mouseClick(badge, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return badge->listShown(); }, 5000));
    ExportsList* list = badge->list();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rowCount(), 1);
    ExportJobRow* row = list->rowAt(0);
    EXPECT_EQ(row->job().name, QStringLiteral("progress.mp4"));
    EXPECT_EQ(row->job().url, QUrl::fromLocalFile(movie));
    EXPECT_TRUE(row->detailText().startsWith(QStringLiteral("Done in "))) << row->detailText().toStdString();
    EXPECT_FALSE(row->cancelButton()->isVisible());
    ASSERT_TRUE(row->revealButton()->isVisible());

    // The finished export was shown once by itself; the row's button shows it again.
    EXPECT_EQ(revealed, QList<QUrl> {QUrl::fromLocalFile(movie)});
    QTest::mouseClick(row->revealButton(), Qt::LeftButton);
    EXPECT_EQ(revealed, (QList<QUrl> {QUrl::fromLocalFile(movie), QUrl::fromLocalFile(movie)}));
    EXPECT_GT(QFileInfo(movie).size(), 0);
}

// A timeline whose video has a gap and ends before its music: the opening movie ends at the odd
// time of 2.0125 s, the music is cut there, a second movie and a still follow after a gap, and the
// music runs on past the still. It exports to a movie as long as the timeline and plays to its end.
TEST_F(AppEndToEnd, AGapAndMusicPastTheLastPictureExportAndPlayToTheEnd)
{
    const QString opening = sources->filePath(QStringLiteral("opening.mp4"));
    const QString second = sources->filePath(QStringLiteral("second.mp4"));
    const QString still = sources->filePath(QStringLiteral("still.png"));
    const QString music = sources->filePath(QStringLiteral("music.wav"));
    // 161 frames at 80 frames a second: 2.0125 s.
    ASSERT_TRUE(makeMedia(opening,
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=80:duration=2.0125", "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv420p"}));
    ASSERT_TRUE(makeMedia(second,
        {"-f", "lavfi", "-i", "color=c=0x2040E0:size=320x180:rate=30:duration=1", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
    ASSERT_TRUE(makeMedia(
        still, {"-f", "lavfi", "-i", "color=c=0xE08020:size=320x180:rate=1:duration=1", "-frames:v", "1"}));
    ASSERT_TRUE(makeMedia(music,
        {"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=10", "-c:a", "pcm_s16le"}));

    // The command line's route: the opening movie and the music, each at the end of its track.
    ASSERT_NO_FATAL_FAILURE(start({QUrl::fromLocalFile(opening), QUrl::fromLocalFile(music)}));
    const int video = videoTrack();
    int audio = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<Track>& tracks = model().project().tracks;
            for (int i = 0; i < tracks.size(); ++i)
                if (tracks[i].kind == TrackKind::audio && !tracks[i].clips.isEmpty())
                    audio = i;
            return clips(video).size() == 1 && audio >= 0;
        },
        importWait))
        << "the files handed over never reached the timeline; status: " << model().status().toStdString();
    ASSERT_NEAR(clips(video)[0].end(), 2.0125, 1e-6);
    ASSERT_NEAR(clips(audio)[0].duration, 10, 1e-3);

    // The second movie and the still dropped together half a second after the opening ends.
    ASSERT_NO_FATAL_FAILURE(
        dropFiles(pointAt(video, 2.5), {QUrl::fromLocalFile(second), QUrl::fromLocalFile(still)}));
    ASSERT_TRUE(waitUntil([&] { return clips(video).size() == 3; }, importWait))
        << "the dropped files never reached the timeline; status: " << model().status().toStdString();
    const QList<Clip> pictures = clips(video);
    EXPECT_NEAR(pictures[1].start, 2.5, 1e-6);
    EXPECT_NEAR(pictures[2].start, pictures[1].end(), 1e-6);
    EXPECT_EQ(pictures[2].name, QStringLiteral("still"));
    ASSERT_LT(pictures[2].end(), clips(audio)[0].end() - 1) << "the music must run on past the still";

    // The music cut where the opening ends: Home, then the next edit point, then the menu's cut.
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    ASSERT_DOUBLE_EQ(model().playhead(), pictures[0].end());
    choose({QStringLiteral("Timeline"), QStringLiteral("Cut at Playhead (all tracks)")});
    const QList<Clip> pieces = clips(audio);
    ASSERT_EQ(pieces.size(), 2) << model().status().toStdString();
    EXPECT_DOUBLE_EQ(pieces[0].end(), 2.0125);
    EXPECT_DOUBLE_EQ(pieces[1].start, 2.0125);
    EXPECT_EQ(clips(video).size(), 3) << "the cut must leave the pictures alone";
    const double length = model().project().duration();
    ASSERT_NEAR(length, 10, 1e-3);

    // The export is exactly as long as the timeline, its picture as well as the whole file. (A
    // failed export still lets the playback below run.)
    const QString movie = out(QStringLiteral("gap.mp4"));
    if (exportMovie(movie)) {
        EXPECT_NEAR(probedDuration(movie, QStringLiteral("format")), length, 1.5 / fps);
        EXPECT_NEAR(probedDuration(movie, QStringLiteral("v:0")), length, 1.5 / fps);
        // Black in the gap and under the music alone, the still's orange between them.
        const QSize small(32, 18);
        const struct {
            double t;
            QRgb colour;
        } expected[] = {{2.25, qRgb(0, 0, 0)}, {6.0, qRgb(0xE0, 0x80, 0x20)}, {9.5, qRgb(0, 0, 0)}};
        for (const auto& e : expected) {
            const QImage picture = frame(movie, int(std::lround(e.t * fps)), small);
            ASSERT_FALSE(picture.isNull()) << e.t;
            const auto c = meanColour(picture, picture.rect());
            EXPECT_LT(distance(qRgb(int(c[0]), int(c[1]), int(c[2])), e.colour), 30) << "at " << e.t << " s";
        }
    }

    // Played from 1.5 s before the end, through the still's end into the music alone: the
    // playhead reaches the end and the player keeps presenting pictures up to it.
    choose({QStringLiteral("Timeline"), QStringLiteral("Fit Project in Timeline")});
    ASSERT_TRUE(waitUntil([&] { return xAt(length) < lanes()->width(); }, 5000)) << "the end is not in view";
    const double from = length - 1.5;
    click(lanes(), pointAt(0, from)); // the top video track is empty there
    ASSERT_NEAR(model().playhead(), from, 1.0 / model().viewport().pps());
    const std::shared_ptr<Player>& player = app->player();
    ASSERT_TRUE(
        waitUntil([&] { return player->currentFrame() && player->currentFrame()->time > from - 0.5; }, 10000))
        << "the viewer never showed the picture at " << from << " s";
    const Player::Stats startStats = player->stats();
    key(Qt::Key_Space);
    ASSERT_TRUE(model().playing());
    double lastFrame = 0;
    const bool ended = waitUntil(
        [&] {
            if (player->currentFrame())
                lastFrame = std::max(lastFrame, player->currentFrame()->time);
            return !model().playing();
        },
        30000);
    ASSERT_TRUE(ended) << "playback never ended; the playhead stands at " << model().playhead();
    // On the last frame, the picture shown at the end.
    EXPECT_DOUBLE_EQ(model().playhead(), FrameGrid::lastFrame(length, model().project().settings.fps));
    EXPECT_FALSE(player->error()) << player->error()->message.toStdString();
    EXPECT_FALSE(model().status().startsWith(QStringLiteral("Playback stopped")))
        << model().status().toStdString();
    EXPECT_GT(lastFrame, length - 0.25) << "the player's pictures stopped at " << lastFrame << " s";
    EXPECT_GT(player->stats().framesPresented - startStats.framesPresented, 20u)
        << "the player presented hardly any pictures while playing 1.5 s";
}

} // namespace

} // namespace tx::test
