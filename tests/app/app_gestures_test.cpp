// What the user's hand does on the timeline of the composed program, offscreen: a title added from
// the Timeline menu over captions goes under them and says where; a clip with linked sound dragged
// up a track for a picture-in-picture takes its sound where no other sound lies; dragged moves and
// edges and a typed speed land on frames; the track area keeps its scroll through edits and shows
// a clip just placed out of sight; the timeline toolbar shows all its keys at 1280 and 1600 wide.
#include "app_driver.h"
#include "support/test_support.h"

#include "editor/frame_grid.h"
#include "editor/interaction.h"
#include "editor/timecode.h"
#include "ui/browser/media_grid.h"
#include "ui/inspector/speed_section.h"
#include "ui/kit/key.h"
#include "ui/kit/screen_fit.h"
#include "ui/timeline/timeline_toolbar.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace tx::test {

namespace {

class AppGestures : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        gestureMedia = makeTempDir().release();
        // Six seconds of picture with a tone, as a camera clip with its sound.
        ASSERT_TRUE(makeMedia(gestureMedia->filePath(QStringLiteral("shot.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=6", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=6", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
        ASSERT_TRUE(makeMedia(gestureMedia->filePath(QStringLiteral("tone.wav")),
            {"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=3", "-c:a", "pcm_s16le"}));
    }
    static void TearDownTestSuite()
    {
        delete gestureMedia;
        gestureMedia = nullptr;
    }

    TimelinePanel* timeline() const { return app->view().compact()->timeline(); }
    QScrollBar* trackScroll() const { return timeline()->trackArea()->verticalScrollBar(); }

    // Drops the shot (or another of the files made) on a track at t and waits for its clip there;
    // the clip.
    Clip dropShot(int track, double t, const QString& file = QStringLiteral("shot.mp4"))
    {
        const qsizetype before = clips(track).size();
        dropFiles(pointAt(track, t), {QUrl::fromLocalFile(gestureMedia->filePath(file))});
        EXPECT_TRUE(waitUntil([&] { return clips(track).size() == before + 1; }, importWait))
            << model().status().toStdString();
        for (const Clip& c : clips(track))
            if (c.id == model().selection().clipID())
                return c;
        return clips(track).value(0);
    }
    // The track and clip of a clip's linked partner.
    std::pair<int, Clip> partnerOf(const Clip& clip) const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int t = 0; t < tracks.size(); ++t)
            for (const Clip& c : tracks[t].clips)
                if (c.id != clip.id && clip.linkID && c.linkID == clip.linkID)
                    return {t, c};
        return {-1, {}};
    }
    int trackNamed(const QString& name) const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int t = 0; t < tracks.size(); ++t)
            if (tracks[t].name == name)
                return t;
        return -1;
    }

    static inline QTemporaryDir* gestureMedia = nullptr;
};

TEST_F(AppGestures, ATitleAddedOverCaptionsGoesUnderThemCutsNothingAndSaysWhere)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Captions made, the Captions track the top video track, over a picture on "Video 1".
    Project p = model().project();
    Track captions;
    captions.kind = TrackKind::video;
    captions.name = QStringLiteral("Captions");
    for (const auto& [at, length] : {std::pair {0.5, 2.4}, {3.0, 1.6}, {4.7, 2.3}, {7.1, 2.4}}) {
        Clip line = solidClip(QStringLiteral("Line at %1").arg(at), RGBA {1, 1, 1, 1}, at, length);
        line.kind = Clip::ClipKind::title;
        line.solid.reset();
        line.title = TitleSettings {};
        line.title->text = line.name;
        captions.clips.append(line);
    }
    QList<Track> tracks {captions};
    for (const Track& t : p.tracks)
        if (t.name == u"Video 1" || t.kind == TrackKind::audio)
            tracks.append(t);
    p.tracks = tracks;
    p.tracks[1].clips = {solidClip(QStringLiteral("Blue"), RGBA {0, 0, 1, 1}, 0, 30)};
    (void)model().edit(QStringLiteral("Add clips"), wholeDocument(), [&](Project& q) { q = p; });
    const Project before = model().project();

    model().seek(3.0, EditorModel::SeekMode::exact);
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Title"), QStringLiteral("Lower Third")});

    EXPECT_EQ(model().project().tracks[0], before.tracks[0]) << "a caption was cut or removed";
    const int made = trackNamed(QStringLiteral("Video 2"));
    ASSERT_EQ(made, 1) << "no new track right under the captions";
    const QList<Clip> onIt = clips(made);
    ASSERT_EQ(onIt.size(), 1);
    EXPECT_EQ(onIt[0].name, QStringLiteral("Lower Third"));
    EXPECT_DOUBLE_EQ(onIt[0].start, 3.0);
    EXPECT_EQ(clips(2), before.tracks[1].clips) << "the picture under it was cut";
    EXPECT_EQ(model().status(),
        QStringLiteral("Added the title Lower Third on a new track, Video 2, at 00:00:03:00: the other video "
                       "tracks have clips there."));

    // The next title, at 12 s, finds room on that track, and the status names it.
    model().seek(12.0, EditorModel::SeekMode::exact);
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Title"), QStringLiteral("Big Title")});
    EXPECT_EQ(clips(made).size(), 2);
    EXPECT_EQ(model().status(), QStringLiteral("Added the title Big Title on Video 2 at 00:00:12:00."));
    EXPECT_EQ(model().project().tracks[0], before.tracks[0]);
    model().undo();
    model().undo();
    EXPECT_EQ(model().project(), before) << "an undo a title takes each back, its new track too";
}

TEST_F(AppGestures, AClipDraggedUpATrackTakesItsSoundWhereNoOtherSoundLies)
{
    ASSERT_NO_FATAL_FAILURE(start());
    model().setSnapping(false);
    const int v1 = videoTrack();
    const Clip first = dropShot(v1, 0.05);
    const Clip second = dropShot(v1, first.end() + 0.2);
    ASSERT_TRUE(second.linkID) << "the shot's sound was not separated";
    const auto [a1, firstSound] = partnerOf(first);
    const auto [secondA, secondSound] = partnerOf(second);
    ASSERT_EQ(a1, secondA) << "both sounds on one audio track to start with";
    const Project before = model().project();

    // Up one track and 4 s to the left, over the first clip: a picture-in-picture.
    const int v2 = v1 - 1;
    drag(lanes(), pointAt(v1, second.start + 1), pointAt(v2, second.start - 3));
    const auto at = model().locate(second.id);
    ASSERT_TRUE(at);
    ASSERT_EQ(at->track, v2) << "the clip did not go up a track; status: " << model().status().toStdString();
    const Clip moved = *model().clip(second.id);
    EXPECT_NEAR(moved.start, second.start - 4, 0.6 / 30);

    // The first clip's sound is whole; the moved sound keeps in step on a track of its own.
    EXPECT_EQ(*model().clip(firstSound.id), firstSound) << "the sound already there was cut";
    const auto [nowA, nowSound] = partnerOf(moved);
    EXPECT_NE(nowA, a1);
    EXPECT_DOUBLE_EQ(nowSound.start, moved.start);
    for (const Clip& c : clips(nowA)) {
        if (c.id != nowSound.id) {
            EXPECT_TRUE(c.end() <= nowSound.start + 0.001 || c.start >= nowSound.end() - 0.001)
                << "the sound went over " << c.name.toStdString();
        }
    }
    EXPECT_TRUE(model().status().contains(model().project().tracks[nowA].name))
        << model().status().toStdString();
    model().undo();
    EXPECT_EQ(model().project(), before);
}

TEST_F(AppGestures, DraggedMovesEdgesAndATypedSpeedLandOnFrames)
{
    ASSERT_NO_FATAL_FAILURE(start());
    model().setSnapping(false);
    const std::int64_t fps = model().project().settings.fps;
    const int v1 = videoTrack();
    const Clip shot = dropShot(v1, 0.05);
    const Clip later = dropShot(v1, shot.end() + 2);
    model().seek(40, EditorModel::SeekMode::exact); // the playhead line clear of the edges

    // The right edge, then the left one, each dragged to between frames.
    const double pps = model().viewport().pps();
    const QPointF right = pointAt(v1, shot.end()) - QPointF(2, 0);
    drag(lanes(), right, right - QPointF(37.3, 0));
    const Clip trimmed = *model().clip(shot.id);
    ASSERT_LT(trimmed.end(), shot.end() - 0.2) << "the edge did not move; " << model().status().toStdString();
    EXPECT_TRUE(onFrameGrid(trimmed.end(), fps)) << trimmed.end();
    const QPointF left = pointAt(v1, trimmed.start) + QPointF(2, 0);
    drag(lanes(), left, left + QPointF(29.6, 0));
    const Clip both = *model().clip(shot.id);
    EXPECT_TRUE(onFrameGrid(both.start, fps)) << both.start;
    EXPECT_NEAR(both.start, trimmed.start + 29.6 / pps, 0.5 / double(fps) + 1 / pps);

    // A move of the later clip by a drag between frames.
    const QPointF body = pointAt(v1, later.start + 1);
    drag(lanes(), body, body + QPointF(53.7, 0));
    const Clip moved = *model().clip(later.id);
    EXPECT_TRUE(onFrameGrid(moved.start, fps)) << moved.start;
    EXPECT_TRUE(onFrameGrid(partnerOf(moved).second.start, fps)) << "its sound follows on the frame";

    // A typed speed of 1.5 from the inspector: a length in whole frames, and what follows on frames.
    click(lanes(), pointAt(v1, both.start + both.duration / 2));
    SpeedSection* speed = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (SpeedSection* s : app->window().findChildren<SpeedSection*>())
                if (s->isVisible())
                    speed = s;
            return speed != nullptr;
        },
        5000));
    QLineEdit* typed = speed->typed();
    ASSERT_NE(typed, nullptr);
    typed->setText(QStringLiteral("1.5"));
    QTest::keyClick(typed, Qt::Key_Return);
    const Clip fast = *model().clip(shot.id);
    ASSERT_DOUBLE_EQ(fast.speed, 1.5) << model().status().toStdString();
    EXPECT_TRUE(onFrameGrid(fast.duration, fps)) << fast.duration;
    EXPECT_TRUE(onFrameGrid(fast.end(), fps)) << fast.end();
    EXPECT_TRUE(onFrameGrid(model().clip(later.id)->start, fps)) << model().clip(later.id)->start;
}

TEST_F(AppGestures, ACardDoubleClickedGoesAfterTheLastClipWithoutCuttingIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int v1 = videoTrack();
    const Clip shot = dropShot(v1, 0.05);
    // The clip on the track ends between two frames (a clip from an older project, a typed length).
    (void)model().edit(QStringLiteral("Adjust"), wholeDocument(),
        [&](Project& p) { p.tracks[v1].clips[0].duration = 3.3433; });
    const Clip last = clips(v1)[0];

    auto* grid = app->window().findChild<MediaGrid*>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->model()->rowCount() > 0; }, 5000));
    const QPoint card = grid->visualRect(grid->model()->index(0, 0)).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, card, grid->viewport()->mapToGlobal(card), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &twice);

    ASSERT_TRUE(waitUntil([&] { return clips(v1).size() == 2; }, 5000)) << model().status().toStdString();
    EXPECT_EQ(clips(v1)[0], last) << "the clip that ended between frames was cut";
    const double fps = double(model().project().settings.fps);
    EXPECT_TRUE(onFrameGrid(clips(v1)[1].start, std::int64_t(fps))) << clips(v1)[1].start;
    EXPECT_GE(clips(v1)[1].start, last.end());
    EXPECT_LT(clips(v1)[1].start, last.end() + 1 / fps);
    EXPECT_NE(clips(v1)[1].id, shot.id);
}

TEST_F(AppGestures, TheTrackAreaKeepsItsScrollThroughEditsAndShowsAClipPlacedOutOfSight)
{
    // A short window and many tracks, so that the track area scrolls.
    app->window().setGeometry(MainWindow::firstFrame(QRect(0, 0, 1280, 800), ScreenFit::assumedDecoration));
    ASSERT_NO_FATAL_FAILURE(start());
    Project p = model().project();
    for (int i = 0; i < 6; ++i)
        (void)model().addTrack(TrackKind::video);
    p = model().project();
    const int v1 = videoTrack();
    for (int t = 0; t <= v1; ++t)
        p.tracks[t].clips
            = {solidClip(QStringLiteral("Solid %1").arg(t), RGBA {0.1 * t, 0.2, 0.5, 1}, 0, 20)};
    (void)model().edit(QStringLiteral("Add clips"), wholeDocument(), [&](Project& q) { q = p; });
    model().setSnapping(false);
    QScrollBar* bar = trackScroll();
    ASSERT_GT(bar->maximum(), 0) << "the track area does not scroll";
    // Scrolled down so that "Audio 1" lies wholly in sight at the bottom of the area.
    const int a1 = v1 + 1;
    const int seen = timeline()->trackArea()->viewport()->height();
    const TimelineRow audioRow = row(a1);
    bar->setValue(int(std::ceil(audioRow.y + audioRow.height)) - seen);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, int(row(0).y + row(0).height)) << "the top track is in sight";
    ASSERT_LE(scrolled, int(audioRow.y)) << "Audio 1 is not wholly in sight";

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"a clip dragged up a track", [&] { drag(lanes(), pointAt(v1, 5), pointAt(v1 - 1, 6)); }},
        {"an edge trimmed", [&] { drag(lanes(), pointAt(v1 - 1, 20) - QPointF(2, 0), pointAt(v1 - 1, 16)); }},
        {"a split from the toolbar",
            [&] {
                model().seek(3, EditorModel::SeekMode::exact);
                ASSERT_TRUE(timeline()->toolbar()->press(QStringLiteral("Split")));
            }},
        {"a clip duplicated",
            [&] {
                click(lanes(), pointAt(v1 - 1, 10));
                ASSERT_TRUE(timeline()->toolbar()->press(QStringLiteral("Duplicate")));
            }},
        {"a sound dropped on the audio track in view", [&] { dropShot(a1, 22, QStringLiteral("tone.wav")); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const Project was = model().project();
        s.act();
        QApplication::processEvents();
        EXPECT_NE(model().project(), was) << "the step changed nothing";
        EXPECT_EQ(bar->value(), scrolled) << "the track area scrolled by itself";
    }

    // A title lands on the top track, out of sight: the area shows it.
    model().seek(40, EditorModel::SeekMode::exact);
    choose({QStringLiteral("Timeline"), QStringLiteral("Add Title"), QStringLiteral("Lower Third")});
    QApplication::processEvents();
    const auto at = model().locate(*model().selection().clipID());
    ASSERT_TRUE(at);
    const TimelineRow r = row(at->track);
    EXPECT_LE(bar->value(), int(r.y)) << "the new title's track is out of sight";
    EXPECT_GE(bar->value() + timeline()->trackArea()->viewport()->height(), int(r.y + r.height));
}

// The timeline's toolbar at the width of common screens: every key and menu of the row shown lies
// wholly on the toolbar, none scrolled out of reach.
class AppToolbarWidth : public AppDriver, public testing::WithParamInterface<QSize> { };

TEST_P(AppToolbarWidth, EveryKeyOfTheTimelineToolbarIsInSight)
{
    app->window().setGeometry(
        MainWindow::firstFrame(QRect(QPoint(0, 0), GetParam()), ScreenFit::assumedDecoration));
    ASSERT_NO_FATAL_FAILURE(start());
    QApplication::processEvents();
    TimelineToolbar* bar = app->view().compact()->timeline()->toolbar();
    QWidget* row = bar->shownRow();
    ASSERT_NE(row, nullptr);
    EXPECT_LE(row->sizeHint().width(), bar->width()) << "the toolbar's row does not fit: it scrolls";
    QStringList titles;
    for (Key* key : row->findChildren<Key*>()) {
        titles << key->accessibleName();
        const QRect onBar(key->mapTo(bar, QPoint(0, 0)), key->size());
        EXPECT_TRUE(bar->rect().contains(onBar)) << key->accessibleName().toStdString() << " is cut off";
        EXPECT_TRUE(key->isVisible()) << key->accessibleName().toStdString();
    }
    for (const char* wanted : {"Split", "Blade", "Delete", "Snap", "Video", "Audio", "Empty"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(wanted))) << wanted;
    for (QToolButton* menu : row->findChildren<QToolButton*>()) {
        const QRect onBar(menu->mapTo(bar, QPoint(0, 0)), menu->size());
        EXPECT_TRUE(bar->rect().contains(onBar)) << menu->text().toStdString() << " is cut off";
    }
    // Each key still does its work where it shows only its symbol.
    EXPECT_TRUE(bar->press(QStringLiteral("Blade")));
    EXPECT_TRUE(model().interaction().bladeMode());
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, AppToolbarWidth, testing::Values(QSize(1280, 800), QSize(1600, 1000)),
    [](const testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

} // namespace

} // namespace tx::test
