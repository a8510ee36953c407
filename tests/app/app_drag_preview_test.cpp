// What the timeline shows while a linked picture is dragged over another linked pair, in the composed
// program, offscreen: the drop will cut back the pair's picture and its sound alike, and the preview
// says so before the button is let go, naming the sound's cut as well as the picture's and shading
// it on the sound's lane; the drop then cuts exactly that. (Before, only the picture was shown cut.)
#include "app_driver.h"

#include "editor/clip_scope.h"

namespace tx::test {

namespace {

class AppDragPreview : public AppDriver {
protected:
    // The first audio track below the video track; -1 when there is none.
    int audioBelow(int video) const
    {
        const QList<Track>& tracks = model().project().tracks;
        for (int i = video + 1; i < tracks.size(); ++i)
            if (tracks[i].kind == TrackKind::audio)
                return i;
        return -1;
    }
};

// The mean brightness (0..255) of a rectangle of the picture.
double laneBrightness(const QImage& image, const QRect& box)
{
    double sum = 0;
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x, ++n)
            sum += qGray(image.pixel(x, y));
    return n ? sum / n : 0;
}

TEST_F(AppDragPreview, APictureDraggedOverALinkedPairShowsItsSoundCutAsTheDropCutsIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int video = videoTrack();
    const int audio = audioBelow(video);
    ASSERT_GE(video, 0);
    ASSERT_GE(audio, 0);
    // Sunrise (0–4 s) and Harbour (6–10 s): each a picture with its sound linked under it.
    ASSERT_TRUE(model()
                    .edit(QStringLiteral("Add two pairs"), wholeDocument(),
                        [&](Project& p) {
                            for (const auto& [name, start] : {std::pair {QStringLiteral("Sunrise"), 0.0},
                                     {QStringLiteral("Harbour"), 6.0}}) {
                                const QUuid link = QUuid::createUuid();
                                Clip picture = solidClip(name, RGBA {0.9, 0.6, 0.2, 1}, start, 4);
                                picture.linkID = link;
                                Clip sound;
                                sound.name = name + QStringLiteral(" (sound)");
                                sound.start = start;
                                sound.duration = 4;
                                sound.linkID = link;
                                p.tracks[video].clips.append(picture);
                                p.tracks[audio].clips.append(sound);
                            }
                        })
                    .changed);
    QApplication::processEvents();
    const QUuid harbourSound = clipNamed(QStringLiteral("Harbour (sound)"))->id;
    const QUuid harbour = clipNamed(QStringLiteral("Harbour"))->id;
    const QImage before = lanes()->grab().toImage();

    // Sunrise taken by its middle and carried 4.5 s to the right, the button still held.
    const QPointF from = pointAt(video, 2);
    const QPointF to = pointAt(video, 6.5);
    mouse(lanes(), QEvent::MouseButtonPress, from);
    for (int i = 1; i <= 8; ++i)
        mouse(lanes(), QEvent::MouseMove, from + (to - from) * (i / 8.0));

    // The preview names both cuts of Harbour, the sound's as the picture's.
    const QList<DropCuts::Stretch> cuts = lanes()->dropCuts();
    const auto cutOf = [&](const QUuid& id) {
        const auto it = std::find_if(
            cuts.cbegin(), cuts.cend(), [&](const DropCuts::Stretch& s) { return s.clip == id; });
        return it == cuts.cend() ? std::nullopt : std::optional<DropCuts::Stretch>(*it);
    };
    const std::optional<DropCuts::Stretch> picture = cutOf(harbour), sound = cutOf(harbourSound);
    ASSERT_TRUE(picture) << "the preview does not show Harbour cut";
    ASSERT_TRUE(sound) << "the preview shows Harbour cut but not its sound";
    EXPECT_EQ(cuts.size(), 2);
    EXPECT_EQ(sound->trackIndex, audio);
    EXPECT_EQ(sound->name, QStringLiteral("Harbour (sound)"));
    EXPECT_FALSE(sound->removed);
    EXPECT_DOUBLE_EQ(sound->from, 6);
    EXPECT_NEAR(sound->to, 8.5, 0.5 / double(model().project().settings.fps));
    EXPECT_DOUBLE_EQ(sound->to, picture->to);

    // And draws it: the sound's lane is shaded over the stretch and as it was beyond it.
    const QImage during = lanes()->grab().toImage();
    const TimelineRow lane = row(audio);
    const auto band = [&](double t0, double t1) {
        return QRectF(xAt(t0) + 2, lane.y + lane.height * 0.3, xAt(t1) - xAt(t0) - 4, lane.height * 0.4)
            .toAlignedRect();
    };
    const QRect shaded = band(sound->from, sound->to), beyond = band(sound->to + 0.2, 9.8);
    EXPECT_LT(laneBrightness(during, shaded), laneBrightness(before, shaded) * 0.75)
        << "the sound's cut is not drawn on its lane";
    EXPECT_NEAR(laneBrightness(during, beyond), laneBrightness(before, beyond), 1)
        << "the rest of the sound changed";

    // The drop cuts what the preview showed, and the preview is gone.
    mouse(lanes(), QEvent::MouseButtonRelease, to);
    EXPECT_TRUE(lanes()->dropCuts().isEmpty());
    const std::optional<Clip> soundAfter = model().clip(harbourSound);
    const std::optional<Clip> pictureAfter = model().clip(harbour);
    ASSERT_TRUE(soundAfter && pictureAfter);
    EXPECT_NEAR(soundAfter->start, sound->to, 1e-9);
    EXPECT_NEAR(pictureAfter->start, picture->to, 1e-9);
    EXPECT_NEAR(soundAfter->end(), 10, 1e-9);
}

} // namespace

} // namespace tx::test
