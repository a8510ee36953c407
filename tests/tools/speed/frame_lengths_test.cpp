// A typed speed or a ramp gives the clip a length in whole frames of the project, so that its end
// and every clip after it stay on the frame grid; where one more part of a frame would play past
// the end of the media, the length is the whole frames below.
#include "editor/frame_grid.h"
#include "model/speed_ramps.h"
#include "support/editor_fixture.h"
#include "support/test_support.h"
#include "tools/speed/retiming.h"

#include <cmath>
#include <functional>

namespace tx::test {

namespace {

class SpeedOnFrames : public EditOps {
protected:
    // At `fps`: "shot" 4.9333.. s (148 frames at 30) into "Video 1", playing 152 frames of a 60 s
    // movie from 2 s in, its sound linked on "Audio 1", and "next" right after it on both.
    void loadAt(std::int64_t fps, double footage = 152 / 30.0, double mediaLength = 60, double inPoint = 2)
    {
        const double at = FrameGrid::frameTime(148 * fps / 30, fps);
        Project p = linkedPair(at, footage);
        p.settings.fps = fps;
        p.media = {media(mediaLength)};
        for (const int t : {2, 3}) {
            p.tracks[t].clips[0].mediaID = p.media[0].id;
            p.tracks[t].clips[0].inPoint = inPoint;
            p.tracks[t].clips.append(makeClip(QStringLiteral("next"), at + footage, 3));
        }
        load(p);
        shot = p.tracks[2].clips[0].id;
    }
    QUuid shot;
};

TEST_F(SpeedOnFrames, ASpeedOrARampGivesWholeFramesAndLaterClipsStayOnThem)
{
    struct Case {
        const char* what;
        std::function<EditResult(EditorModel&, const QUuid&)> change;
    };
    const Case cases[] = {
        {"typed speed 1.5", [](EditorModel& m, const QUuid& id) { return setSpeed(m, id, 1.5); }},
        {"typed speed 0.37", [](EditorModel& m, const QUuid& id) { return setSpeed(m, id, 0.37); }},
        {"hero ramp",
            [](EditorModel& m, const QUuid& id) { return setRamp(m, id, SpeedRamps::presets()[1].points); }},
        {"a drawn ramp",
            [](EditorModel& m, const QUuid& id) {
                return setRamp(m, id, QList<SpeedPoint> {{0, 1}, {0.31, 2.7}, {1, 0.6}});
            }},
    };
    for (const std::int64_t fps : {30, 25})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << fps);
            loadAt(fps);
            const Clip before = *model->clip(shot);
            ASSERT_TRUE(c.change(*model, shot).changed);
            const Clip after = *model->clip(shot);
            EXPECT_TRUE(onFrameGrid(after.duration, fps)) << after.duration;
            EXPECT_TRUE(onFrameGrid(after.end(), fps)) << after.end();
            // The nearest whole frames to the footage's exact length at the new speed.
            Clip exact = after;
            exact.duration = before.duration;
            EXPECT_LE(std::abs(after.duration - exact.durationFor(before.sourceLength())),
                0.5 / double(fps) + 1e-9);
            for (const int t : {2, 3}) {
                EXPECT_TRUE(onFrameGrid(clips(t)[1].start, fps)) << "track " << t;
                EXPECT_DOUBLE_EQ(clips(t)[1].start, after.end()) << "track " << t;
            }
            EXPECT_DOUBLE_EQ(clips(3)[0].duration, after.duration) << "the sound keeps in step";
        }
}

TEST_F(SpeedOnFrames, ALengthNeverPlaysPastTheEndOfItsMedia)
{
    // Ten seconds of a ten-second movie at 1.3×: 7.6923 s, nearest 231 frames, which would ask for
    // 10.01 s of footage; 230 frames it is.
    loadAt(30, 10, 10, 0);
    ASSERT_TRUE(setSpeed(*model, shot, 1.3).changed);
    const Clip c = *model->clip(shot);
    EXPECT_DOUBLE_EQ(c.duration, FrameGrid::frameTime(230, 30));
    EXPECT_LE(c.sourceEnd(), 10 + 1e-9);
}

} // namespace

} // namespace tx::test
