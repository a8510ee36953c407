// The cut marks a timeline paint draws come from the clips in view only, and match the model's
// own cuts of the whole track in that span, on a track as long as a subtitle import makes.
#include "support/editor_fixture.h"

#include "ui/timeline/lane_painter.h"

namespace tx::test {
namespace {

class CutsInView : public EditorFixture {
protected:
    void SetUp() override { makeReady(); }
};

TEST_F(CutsInView, MatchTheModelsCutsOfTheWholeTrack)
{
    // 6,000 clips: butt joins, joins off by less and by more than half a frame, gaps, overlaps
    // and a transition now and then, stored out of time order.
    Project p = model->project();
    QList<Clip> clips;
    double t = 0;
    for (int i = 0; i < 6000; ++i) {
        Clip c = makeClip(QStringLiteral("c%1").arg(i), t, 1.0 + (i % 3) * 0.25);
        if (i % 17 == 0)
            c.transitionIn = TransitionInstance {};
        clips.append(c);
        const double joins[] = {0, 0, 0.01, 0.02, 0.5, -0.3};
        t = c.end() + joins[i % 6];
    }
    for (int i = 0; i + 1 < clips.size(); i += 7)
        std::swap(clips[i], clips[i + 1]);
    p.tracks[2].clips = clips;
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    const Track& track = model->project().tracks[2];
    const double fps = double(model->project().settings.fps);
    const QList<Cut> all = model->cuts(2);
    ASSERT_GT(all.size(), 2000);

    const std::pair<double, double> spans[]
        = {{0, 30}, {1000, 1012.5}, {3333.3, 3400}, {-5, 0.5}, {t - 20, t + 20}, {t + 5, t + 50}, {0, t}};
    for (const auto& [t0, t1] : spans) {
        SCOPED_TRACE(t0);
        QList<Cut> expected;
        for (const Cut& cut : all)
            if (cut.t >= t0 && cut.t <= t1)
                expected.append(cut);
        EXPECT_EQ(LanePainter::cutsInView(track, 2, fps, t0, t1), expected);
    }
}

} // namespace
} // namespace tx::test
