// A number the user types is taken as typed, on the frame grid: with snapping on, a typed start,
// left edge or length keeps its value beside an edge within snapping reach, where a drag to the same
// time snaps to the edge.
#include "support/editor_fixture.h"

#include "editor/frame_grid.h"
#include "editor/viewport.h"

#include <functional>

namespace tx::test {
namespace {

class TypedValues : public EditOps {
protected:
    // At 25 fps on "Video 1": A ends at 1.19 s, B (2 s into its 12 s movie) plays 3–5 s and C starts
    // at 6 s; the playhead rests at 4.4 s. Snapping on, at a zoom where 0.1 s is within reach.
    void SetUp() override
    {
        EditOps::SetUp();
        Project p;
        p.settings.fps = 25;
        const MediaItem film = media(12);
        p.media = {film};
        Clip b = makeClip(QStringLiteral("B"), 3, 2, film.id);
        b.inPoint = 2;
        p.tracks[2].clips = {
            makeClip(QStringLiteral("A"), 0, 1.19, film.id), b, makeClip(QStringLiteral("C"), 6, 2, film.id)};
        load(p);
        model->setPlayhead(4.4);
        model->viewport().setPps(80);
        model->setSnapping(true);
    }
    Clip clipNamed(const QString& name) const
    {
        for (const Clip& c : clips(2))
            if (c.name == name)
                return c;
        ADD_FAILURE() << "no clip " << name.toStdString();
        return {};
    }
};

TEST_F(TypedValues, ATypedTimeIsKeptBesideAnEdgeADraggedOneSnaps)
{
    using Source = EditorModel::EditSource;
    struct Case {
        const char* name;
        double value; // the time typed or dragged to
        std::function<EditResult(EditorModel&, const QUuid&, double, Source)> edit;
        std::function<double(const Clip&)> read;
        double typed; // what a typed value gives
        double dragged; // what a drag to the same time gives
    };
    const auto start = [](const Clip& c) { return c.start; };
    const auto end = [](const Clip& c) { return c.end(); };
    const auto move
        = [](EditorModel& m, const QUuid& id, double t, Source s) { return m.move(id, t, std::nullopt, s); };
    const auto left
        = [](EditorModel& m, const QUuid& id, double t, Source s) { return m.trim(id, t, std::nullopt, s); };
    const auto right
        = [](EditorModel& m, const QUuid& id, double t, Source s) { return m.trim(id, std::nullopt, t, s); };
    const Case cases[] = {
        {"startBesideAClipEnd", 1.24, move, start, 1.24, 1.2}, // A's end, 1.19, on the frame after it
        {"startBesideThePlayhead", 4.36, move, start, 4.36, 4.4},
        {"startOffTheGrid", 2.013, move, start, 2.0, 2.0}, // nothing in reach: the nearest frame
        {"leftEdgeBesideAClipEnd", 1.24, left, start, 1.24, 1.2},
        {"rightEdgeBesideAClipStart", 5.96, right, end, 5.96, 6.0},
        {"rightEdgeBesideThePlayhead", 4.44, right, end, 4.44, 4.4},
        {"rightEdgeOffTheGrid", 4.7777, right, end, 4.76, 4.76},
    };
    for (const Case& c : cases) {
        for (const Source source : {Source::typed, Source::dragged}) {
            SCOPED_TRACE(std::string(c.name) + (source == Source::typed ? ", typed" : ", dragged"));
            SetUp();
            const Clip b = clipNamed(QStringLiteral("B"));
            const EditResult r = c.edit(*model, b.id, c.value, source);
            ASSERT_TRUE(r.changed) << model->status().toStdString();
            const double got = c.read(clipNamed(QStringLiteral("B")));
            EXPECT_DOUBLE_EQ(got, source == Source::typed ? c.typed : c.dragged);
            if (source == Source::typed) {
                EXPECT_TRUE(onFrameGrid(got, 25)) << got;
            }
        }
    }
}

// As the inspector's Length field does it: the right edge at the clip's start plus the typed length.
TEST_F(TypedValues, ATypedLengthIsKept)
{
    const Clip b = clipNamed(QStringLiteral("B"));
    ASSERT_TRUE(model->trim(b.id, std::nullopt, b.start + 2.96).changed);
    EXPECT_DOUBLE_EQ(clipNamed(QStringLiteral("B")).duration, 2.96);
    // Snapping was on throughout, and stays on for drags.
    EXPECT_TRUE(model->snapping());
}

} // namespace
} // namespace tx::test
