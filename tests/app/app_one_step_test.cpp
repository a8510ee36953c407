// One gesture, one undo step, in the composed program offscreen: a start typed in the inspector is
// one "Move clip" that Ctrl+Z, pressed at once in the field, takes back; a media item or a movie
// or new files dropped on the row below the last track, and a clip dragged there, each add their
// tracks and clips (a movie's sound, the files to the bin) in one step that one Edit › Undo takes
// back whole. (Before,
// Ctrl+Z in the field undid only its text, and leaving the field moved the clip again as a second
// step; a drop on the new-track row left an empty track behind the first undo.)
#include "app_driver.h"

#include "ui/inspector/clip_section.h"
#include "ui/kit/payload.h"

#include <QFile>
#include <QLineEdit>

namespace tx::test {
namespace {

class AppOneStep : public AppDriver {
protected:
    // Edit › Undo, as Ctrl+Z outside a text field does.
    void undo() { choose({QStringLiteral("Edit"), QStringLiteral("Undo")}); }
    // Waits for the step a drop of two movies makes, then checks that it came alone, named `label`,
    // and that both pictures lie on the timeline with their sounds linked to them.
    void expectTwoLinkedPairsInOneStep(std::size_t steps, const QString& label)
    {
        ASSERT_TRUE(waitUntil([&] { return model().undoStack().size() > steps; }, importWait))
            << "the drop changed nothing; status: " << model().status().toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(model().undoStack().size(), steps + 1);
        EXPECT_EQ(model().undoLabel(), label);
        int linked = 0;
        for (const Track& t : model().project().tracks)
            for (const Clip& c : t.clips)
                linked += c.linkID.has_value();
        EXPECT_EQ(linked, 4) << "two pictures, each with its sound";
    }
    // A movie of `seconds` with a tone under it.
    bool makeMovieWithSound(const QString& path, int seconds)
    {
        const QString d = QString::number(seconds);
        return makeMedia(path,
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc2=size=160x90:rate=30:duration=") + d, QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + d, QStringLiteral("-c:v"),
                QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                QStringLiteral("aac"), QStringLiteral("-shortest")});
    }
};

TEST_F(AppOneStep, ATypedStartIsOneStepThatCtrlZInTheFieldTakesBack)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Project p = model().project();
    p.tracks[videoTrack()].clips = {solidClip(QStringLiteral("A"), RGBA {1, 0, 0, 1}, 0, 2),
        solidClip(QStringLiteral("B"), RGBA {0, 1, 0, 1}, 3, 2)};
    (void)model().edit(QStringLiteral("Add clips"), wholeDocument(), [&](Project& q) { q = p; });
    model().setSelection(Selection::clip(clipNamed(QStringLiteral("B"))->id));
    ASSERT_TRUE(waitUntil([&] { return clipSection() != nullptr; }, 5000)) << "no Clip section shown";
    const std::size_t before = model().undoStack().size();

    QApplication::setActiveWindow(&app->window());
    QLineEdit* field = clipSection()->startField();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 5000));
    field->selectAll();
    QTest::keyClicks(field, ClipSection::number(6.5));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(clipNamed(QStringLiteral("B"))->start, 6.5);
    ASSERT_EQ(model().undoStack().size(), before + 1);
    EXPECT_EQ(model().undoLabel(), QStringLiteral("Move clip"));

    // Ctrl+Z at once, the field still holding the keyboard: the move is undone, and the field
    // shows where the clip is again.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().status(), QStringLiteral("Undid: Move clip."));
    EXPECT_DOUBLE_EQ(clipNamed(QStringLiteral("B"))->start, 3.0);
    EXPECT_EQ(model().undoStack().size(), before);
    ASSERT_TRUE(waitUntil([&] { return clipSection() != nullptr; }, 5000));
    EXPECT_EQ(clipSection()->startField()->text(), ClipSection::number(3.0));

    // Leaving the field moves nothing again.
    lanes()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(clipNamed(QStringLiteral("B"))->start, 3.0);
    EXPECT_EQ(model().undoStack().size(), before);
}

TEST_F(AppOneStep, AMediaItemDroppedOnTheNewTrackRowIsOneStep)
{
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    const std::optional<MediaItem> tone = media(clips(audio).first());
    ASSERT_TRUE(tone);
    const Project before = model().project();
    const std::size_t steps = model().undoStack().size();

    // A card of the media bin dragged onto the row below the last track.
    QMimeData mime;
    mime.setText(Payload::make(tone->id));
    ASSERT_NO_FATAL_FAILURE(dropOnLanes(onNewTrackRow(1), mime, false));
    ASSERT_TRUE(waitUntil([&] { return model().project().tracks.size() == before.tracks.size() + 1; }, 5000))
        << "no new track; status: " << model().status().toStdString();
    EXPECT_EQ(model().undoStack().size(), steps + 1);
    EXPECT_EQ(model().undoLabel(), QStringLiteral("Add clip"));

    // One undo takes the clip and its track.
    undo();
    EXPECT_EQ(model().project().tracks, before.tracks);
    EXPECT_EQ(model().status(), QStringLiteral("Undid: Add clip."));
}

TEST_F(AppOneStep, AMovieDroppedOnTheNewTrackRowIsOneStepWithItsSound)
{
    const QString movie = out(QStringLiteral("take.mp4"));
    ASSERT_TRUE(makeMovieWithSound(movie, 3));
    ASSERT_NO_FATAL_FAILURE(start());
    // First onto the video track, so the file is in the bin.
    const int track = videoTrack();
    ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0.05), {QUrl::fromLocalFile(movie)}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
        << "the movie never reached the timeline; status: " << model().status().toStdString();
    const Project before = model().project();
    const std::size_t steps = model().undoStack().size();

    // Dropped again on the new-track row: a new video track, the clip, its sound linked.
    ASSERT_NO_FATAL_FAILURE(dropFiles(onNewTrackRow(5), {QUrl::fromLocalFile(movie)}));
    ASSERT_NO_FATAL_FAILURE(expectTwoLinkedPairsInOneStep(steps, QStringLiteral("Add clip")));

    undo();
    EXPECT_EQ(model().project().tracks, before.tracks);
}

TEST_F(AppOneStep, NewFilesDroppedOnTheNewTrackRowAreOneStep)
{
    const QString first = out(QStringLiteral("one.mp4"));
    const QString second = out(QStringLiteral("two.mp4"));
    ASSERT_TRUE(makeMovieWithSound(first, 2));
    ASSERT_TRUE(QFile::copy(first, second));
    ASSERT_NO_FATAL_FAILURE(start());
    const Project before = model().project();
    const std::size_t steps = model().undoStack().size();

    // Files the bin does not hold yet: imported, each put on a track of its own with its sound.
    ASSERT_NO_FATAL_FAILURE(
        dropFiles(onNewTrackRow(1), {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    ASSERT_TRUE(
        waitUntil([&] { return model().project().media.size() == before.media.size() + 2; }, importWait))
        << "the files never reached the bin; status: " << model().status().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTwoLinkedPairsInOneStep(steps, QStringLiteral("Import media")));

    undo();
    EXPECT_EQ(model().project().tracks, before.tracks);
    EXPECT_EQ(model().project().media, before.media);
}

TEST_F(AppOneStep, AClipDraggedOntoTheNewTrackRowIsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int video = videoTrack();
    ASSERT_TRUE(
        model()
            .edit(QStringLiteral("Add a block"), wholeDocument(),
                [&](Project& p) {
                    p.tracks[video].clips.append(solidClip(QStringLiteral("Block"), RGBA {1, 0, 0, 1}, 0, 3));
                })
            .changed);
    const Project before = model().project();
    const std::size_t steps = model().undoStack().size();

    drag(lanes(), pointAt(video, 1.5), onNewTrackRow(1.5));
    ASSERT_EQ(model().project().tracks.size(), before.tracks.size() + 1) << "no new track";
    EXPECT_EQ(model().undoStack().size(), steps + 1);
    EXPECT_EQ(model().undoLabel(), QStringLiteral("Move clip"));

    undo();
    EXPECT_EQ(model().project().tracks, before.tracks);
}

} // namespace
} // namespace tx::test
