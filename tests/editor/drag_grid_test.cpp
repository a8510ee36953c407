// A time set by a drag lands on the project's frame grid, as the Blade tool's and Ctrl+B's cuts do:
// a moved clip's start, either trimmed edge and the edge of an L-cut, at 30 and 25 frames a second.
// An edit point within snapping reach still wins a drag, on the frame that shows that edge; a value
// typed in the inspector never snaps and lands on its nearest frame.
#include "support/editor_fixture.h"
#include "support/test_support.h"

#include "editor/frame_grid.h"

#include <cmath>
#include <functional>

namespace tx::test {

namespace {

class DragGrid : public EditOps {
protected:
    // At `fps`: a 100 s movie placed as "c" (10..20 on "Video 1") with its sound linked on
    // "Audio 1" running a second longer, and "edge" on "Video 3" (30 s on) ending between frames at 50.0123
    // s.
    void loadAt(std::int64_t fps)
    {
        Project p;
        p.settings.fps = fps;
        p.media = {media(100)};
        const QUuid link = QUuid::createUuid();
        Clip c = makeClip("c", 10, 10, p.media[0].id);
        c.inPoint = 20;
        c.linkID = link;
        Clip s = c;
        s.id = QUuid::createUuid();
        s.name = QStringLiteral("c (sound)");
        s.duration = 11; // an L-cut already: the sound runs on past the picture
        p.tracks[2].clips = {c};
        p.tracks[3].clips = {s};
        p.tracks[0].clips = {makeClip("edge", 30, 20.0123)};
        load(p);
        picture = c.id;
        sound = s.id;
    }
    QUuid picture, sound;
};

TEST_F(DragGrid, DraggedMovesAndEdgesLandOnFrames)
{
    using Source = EditorModel::EditSource;
    struct Case {
        const char* what;
        std::function<void(EditorModel&, const QUuid& picture, const QUuid& sound)> gesture;
        std::function<double(const EditorModel&, const QUuid& picture, const QUuid& sound)> landed;
        double raw; // where the pointer left it
    };
    const auto start = [](const EditorModel& m, const QUuid& p, const QUuid&) { return m.clip(p)->start; };
    const auto end = [](const EditorModel& m, const QUuid& p, const QUuid&) { return m.clip(p)->end(); };
    const Case cases[] = {
        {"move",
            [](EditorModel& m, const QUuid& p, const QUuid&) {
                (void)m.move(p, 29.8488, 2, Source::dragged);
            },
            start, 29.8488},
        {"left edge",
            [](EditorModel& m, const QUuid& p, const QUuid&) {
                (void)m.trim(p, 12.0477, std::nullopt, Source::dragged);
            },
            start, 12.0477},
        {"right edge",
            [](EditorModel& m, const QUuid& p, const QUuid&) {
                (void)m.trim(p, std::nullopt, 17.3519, Source::dragged);
            },
            end, 17.3519},
        {"L-cut edge: the sound alone",
            [](EditorModel& m, const QUuid&, const QUuid& s) {
                (void)m.trim(s, std::nullopt, 24.5579, Source::dragged);
            },
            [](const EditorModel& m, const QUuid&, const QUuid& s) { return m.clip(s)->end(); }, 24.5579},
    };
    for (const std::int64_t fps : {30, 25})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << fps);
            loadAt(fps);
            c.gesture(*model, picture, sound);
            const double t = c.landed(*model, picture, sound);
            EXPECT_TRUE(onFrameGrid(t, fps)) << t;
            EXPECT_LE(std::abs(t - c.raw), 0.5 / double(fps) + 1e-9) << "not the nearest frame";
            EXPECT_EQ(steps(), 1u);
        }
}

TEST_F(DragGrid, AnEditPointWithinReachWinsAndATypedValueStaysAsTyped)
{
    using Source = EditorModel::EditSource;
    loadAt(30);
    // The clip's end dragged within reach of "edge"'s end at 50.0123 meets it where the frames show
    // that end, on the first frame boundary after it (frame 1501), where a drag alone would have
    // left it on another.
    (void)model->move(picture, 40.05, std::nullopt, Source::dragged);
    EXPECT_DOUBLE_EQ(model->clip(picture)->end(), FrameGrid::frameTime(1501, 30));
    (void)model->trim(picture, std::nullopt, 50.0, Source::dragged);
    EXPECT_DOUBLE_EQ(model->clip(picture)->end(), FrameGrid::frameTime(1501, 30));

    // A typed value within the same reach is taken as typed, on its nearest frame.
    (void)model->move(picture, 40.05, std::nullopt, Source::typed);
    EXPECT_DOUBLE_EQ(model->clip(picture)->end(), FrameGrid::frameTime(1502, 30));

    // With snapping off the grid still holds for a drag and for a typed value.
    model->setSnapping(false);
    (void)model->move(picture, 40.04, std::nullopt, Source::dragged);
    EXPECT_DOUBLE_EQ(model->clip(picture)->start, FrameGrid::frameTime(1201, 30));
    (void)model->move(picture, 3.2517, std::nullopt, Source::typed);
    EXPECT_DOUBLE_EQ(model->clip(picture)->start, FrameGrid::frameTime(98, 30));
    // A frame the drag already lies on is kept.
    (void)model->move(picture, 91 / 30.0, std::nullopt, Source::dragged);
    EXPECT_DOUBLE_EQ(model->clip(picture)->start, 91 / 30.0);
}

} // namespace

} // namespace tx::test
