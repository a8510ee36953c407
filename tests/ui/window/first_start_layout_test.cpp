// The compact layout before a split is stored (a first start): the timeline gets the height that
// shows three tracks from Video 1 (and its docked mixer whole) where the top row keeps its least.
#include "ui/window/compact_layout.h"

#include "editor/viewport.h"
#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/theme/look.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/window/compact_sizes.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

TEST(CompactSizesFirstStart, TheTopRowGivesWayDownToItsLeastForTheTimeline)
{
    const struct {
        const char* name;
        double height;
        double wanted;
        double least;
        double top;
        bool holds;
    } cases[] = {
        {"room for both: the default share", 700, 300, 200, 336, true},
        {"the share would cut the timeline: it gives way", 860, 533, 240, 327, true},
        {"even its least would: the least", 760, 533, 240, 300, false},
        {"a low layout: the timeline keeps its own least", 400, 533, 240, 160, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(CompactSizes::firstTopRow(c.height, c.wanted, true, true, c.least), c.top);
        EXPECT_EQ(CompactSizes::holdsTimeline(c.height, c.wanted), c.holds);
    }
    // Without a split between them the top row or the timeline has the whole height.
    EXPECT_DOUBLE_EQ(CompactSizes::firstTopRow(700, 500, false, true), 700);
    EXPECT_DOUBLE_EQ(CompactSizes::firstTopRow(700, 500, true, false), 700);
}

class FirstStartLayout : public EditOps {
protected:
    void SetUp() override
    {
        make();
        layout = std::make_unique<CompactLayout>(*model, Look::studio(), workspace, defaults, nullptr);
    }
    void TearDown() override { layout.reset(); }

    // Video 1 down to Audio 2 in the default project, as the lanes lay them out.
    double videoOneToAudioTwo() const
    {
        const QList<TimelineRow> rows = TimelineRows::compute(model->project(), model->viewport());
        const QList<Track>& tracks = model->project().tracks;
        double top = -1, bottom = 0;
        int audios = 0;
        for (const TimelineRow& r : rows) {
            if (r.kind != TimelineRow::Kind::track)
                continue;
            const Track& t = tracks[r.trackIndex];
            if (t.kind == TrackKind::video)
                top = r.y;
            else if (++audios == 2)
                bottom = r.bottom();
        }
        return bottom - top;
    }

    Defaults defaults;
    Workspace workspace {defaults};
    std::unique_ptr<CompactLayout> layout;
};

TEST_F(FirstStartLayout, TheTrackAreaHoldsVideoOneToAudioTwoUntilASplitIsStored)
{
    for (const int height : {700, 640, 600}) {
        SCOPED_TRACE(height);
        layout->resize(1400, height);
        layout->show();
        QCoreApplication::sendPostedEvents();
        const int area = layout->timeline()->trackArea()->viewport()->height();
        if (layout->viewer()->height() > CompactSizes::topRowMin) {
            EXPECT_GE(area, videoOneToAudioTwo()) << "the top row kept more than its least";
        }
        EXPECT_GE(layout->viewer()->height(), CompactSizes::topRowMin - 1e-9);
        EXPECT_NEAR(layout->splitFrac(), layout->viewer()->height() / double(height), 1.0 / height)
            << "the split shown is the one a drag starts from";
    }
    // A stored split is the user's: drawn as stored.
    defaults.setNumber(CompactSizes::splitKey, 0.7);
    layout->resize(1400, 1000);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(layout->viewer()->height(), 700);
}

} // namespace
} // namespace tx::test
