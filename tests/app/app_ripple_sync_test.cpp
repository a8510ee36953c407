// A ripple delete in the composed program, through its key and its menu item: every picture after
// the removed piece moves left with its sound.
#include "app_driver.h"

#include <QFile>
#include <QHash>

namespace tx::test {
namespace {

class AppRippleSync : public AppDriver {
protected:
    // Eleven movies of 8 s, each a picture with a tone, dropped end to end on the video track; their
    // sound lands linked on an audio track.
    void importEleven()
    {
        const QString first = out(QStringLiteral("take-00.mp4"));
        ASSERT_TRUE(makeMedia(first,
            {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=8", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=8", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
        QList<QUrl> files {QUrl::fromLocalFile(first)};
        for (int i = 1; i < 11; ++i) {
            const QString copy = out(QStringLiteral("take-%1.mp4").arg(i, 2, 10, QLatin1Char('0')));
            ASSERT_TRUE(QFile::copy(first, copy));
            files.append(QUrl::fromLocalFile(copy));
        }
        const int track = videoTrack();
        ASSERT_GE(track, 0);
        ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0.05), files));
        ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 11 && pairs() == 11; }, importWait))
            << "the movies never reached the timeline; status: " << model().status().toStdString();
    }

    // The picture clips that have a linked sound on an audio track, with that sound.
    QList<std::pair<Clip, Clip>> linkedPairs() const
    {
        QList<std::pair<Clip, Clip>> out;
        const QList<Track>& tracks = model().project().tracks;
        for (const Clip& picture : clips(videoTrack())) {
            if (!picture.linkID)
                continue;
            for (const Track& t : tracks)
                if (t.kind == TrackKind::audio)
                    for (const Clip& sound : t.clips)
                        if (sound.linkID == picture.linkID)
                            out.append({picture, sound});
        }
        return out;
    }
    int pairs() const { return int(linkedPairs().size()); }

    // Cuts at 10 s and 15 s with the menu item of Ctrl+B and selects the piece between them; its id.
    QUuid cutAndSelectPiece()
    {
        for (const double t : {10.0, 15.0}) {
            model().seek(t, true);
            choose({QStringLiteral("Timeline"), QStringLiteral("Cut at Playhead (all tracks)")});
        }
        QUuid piece;
        for (const Clip& c : clips(videoTrack()))
            if (std::abs(c.start - 10) < 1e-6 && std::abs(c.end() - 15) < 1e-6)
                piece = c.id;
        EXPECT_FALSE(piece.isNull()) << "no 10-15 s piece after the cuts; status: "
                                     << model().status().toStdString();
        model().setSelection(Selection::clip(piece));
        return piece;
    }

    // Every picture that began after the piece now begins 5 s earlier, its sound with it; nothing
    // before the piece moved.
    void expectClosedUpInSync(const QList<std::pair<Clip, Clip>>& before, const QUuid& piece)
    {
        QHash<QUuid, double> was;
        for (const auto& [picture, sound] : before) {
            was.insert(picture.id, picture.start);
            was.insert(sound.id, sound.start);
        }
        const QList<std::pair<Clip, Clip>> after = linkedPairs();
        ASSERT_EQ(after.size(), before.size() - 1);
        int later = 0;
        for (const auto& [picture, sound] : after) {
            EXPECT_NE(picture.id, piece);
            EXPECT_DOUBLE_EQ(sound.start, picture.start) << picture.name.toStdString() << " lost its sound";
            EXPECT_DOUBLE_EQ(sound.duration, picture.duration) << picture.name.toStdString();
            ASSERT_TRUE(was.contains(picture.id) && was.contains(sound.id));
            const double moved = was[picture.id] > 10 ? 5 : 0;
            later += moved > 0 ? 1 : 0;
            EXPECT_NEAR(picture.start, was[picture.id] - moved, 1e-9) << picture.name.toStdString();
            EXPECT_NEAR(sound.start, was[sound.id] - moved, 1e-9) << sound.name.toStdString();
        }
        EXPECT_EQ(later, 10) << "the rest of the cut clip and the nine movies after it";
        EXPECT_TRUE(model().status().startsWith(QStringLiteral("Closed up 5.00 s on ")))
            << model().status().toStdString();
    }
};

TEST_F(AppRippleSync, ShiftBackspaceAndTheMenuItemKeepEveryLaterPictureWithItsSound)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(importEleven());
    const QUuid piece = cutAndSelectPiece();
    ASSERT_FALSE(piece.isNull());
    const QList<std::pair<Clip, Clip>> before = linkedPairs();
    const double length = model().project().duration();
    const Project cut = model().project();

    // Shift+Backspace, as the user pressed it.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(
        focus ? focus : static_cast<QWidget*>(&app->window()), Qt::Key_Backspace, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(expectClosedUpInSync(before, piece));
    EXPECT_NEAR(model().project().duration(), length - 5, 1e-9);

    // One undo step brings the cut timeline back; the menu item does the same as the key.
    choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
    EXPECT_EQ(model().project(), cut);
    model().setSelection(Selection::clip(piece));
    ASSERT_NO_FATAL_FAILURE(choose({QStringLiteral("Timeline"), QStringLiteral("Ripple Delete Clip")}));
    ASSERT_NO_FATAL_FAILURE(expectClosedUpInSync(before, piece));
}

} // namespace
} // namespace tx::test
