// The first start's layout in the composed program, offscreen, at the main window's size on common
// screens (the default size fitted to the screen, and the screen's whole area): the timeline's
// track area holds three track rows (Video 1 with its effect lane, Audio 1 and Audio 2) beside the
// docked mixer whole, or, where the window cannot hold both, the mixer is hidden with its key
// unlit and the setting stored. (Before, the track area was about 70 points: one row.)
#include "app_driver.h"

#include "ui/kit/key.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/window/compact_sizes.h"
#include "ui/window/viewer_panel.h"

#include <QScrollArea>

namespace tx::test {

namespace {

struct FirstScreen {
    const char* name;
    QSize screen;
    bool maximised; // the window takes the screen's whole area, else its default size
};

class AppFirstScreenBase : public AppDriver {
protected:
    void SetUp() override
    {
        AppDriver::SetUp();
        // A first start, which the driver's tests are not.
        forgetLayout();
    }
    void TearDown() override
    {
        AppDriver::TearDown();
        forgetLayout();
    }
    // A first start: no split and no mixer setting in the process's one store.
    static void forgetLayout()
    {
        for (const QString& key : {CompactSizes::splitKey, TimelinePanel::mixerDockedKey})
            Defaults::standard().remove(key);
    }

    // The timeline toolbar's Mixer key as the row shows it (in a narrow row, its symbol alone).
    static Key* mixerKey(TimelinePanel* timeline)
    {
        for (Key* k : timeline->toolbar()->shownRow()->findChildren<Key*>())
            if (k->title() == QStringLiteral("Mixer") || k->iconName() == QStringLiteral("slider.vertical.3"))
                return k;
        return nullptr;
    }
};

class AppFirstScreen : public AppFirstScreenBase, public testing::WithParamInterface<FirstScreen> { };

TEST_P(AppFirstScreen, ThreeTrackRowsShowBesideTheWholeMixerOrTheMixerIsHidden)
{
    const FirstScreen c = GetParam();
    const QRect available(QPoint(0, 0), c.screen);
    // The frame a stock window manager (openbox) draws: the first frame takes the room it leaves
    // once the window is framed.
    const QMargins decoration(1, 20, 1, 5);
    app->window().setGeometry(
        c.maximised ? available.marginsRemoved(decoration) : MainWindow::firstFrame(available, decoration));
    ASSERT_NO_FATAL_FAILURE(start());
    TimelinePanel* timeline = app->view().compact()->timeline();
    QScrollArea* area = timeline->trackArea();
    // Laid out at the window's size.
    ASSERT_TRUE(waitUntil([&] { return area->viewport()->height() > 0 && timeline->isVisible(); }, 5000));
    QCoreApplication::sendPostedEvents();

    // Video 1 (the lowest video track) down to Audio 2.
    const QList<Track>& tracks = model().project().tracks;
    int video1 = -1, audio2 = -1, audios = 0;
    for (int i = 0; i < tracks.size(); ++i) {
        if (tracks[i].kind == TrackKind::video)
            video1 = i;
        else if (++audios == 2)
            audio2 = i;
    }
    ASSERT_GE(video1, 0);
    ASSERT_GE(audio2, 0);
    const double rows = row(audio2).bottom() - row(video1).y;
    EXPECT_GE(area->viewport()->height(), rows)
        << "the track area holds " << area->viewport()->height() << " of the " << rows
        << " points of Video 1 to Audio 2 (layout " << app->view().compact()->height()
        << " high, the timeline " << timeline->height() << " of the "
        << app->view().compact()->timelineWanted() << " it wants)";
    // And they are in view, not scrolled past: the first scroll shows them whole.
    QWidget* viewport = area->viewport();
    const auto inView = [&] {
        const QPoint top = timeline->lanes()->mapTo(viewport, QPoint(0, int(row(video1).y)));
        const QPoint bottom = timeline->lanes()->mapTo(viewport, QPoint(0, int(row(audio2).bottom()) - 1));
        return viewport->rect().contains(top) && viewport->rect().contains(bottom);
    };
    EXPECT_TRUE(waitUntil(inView, 5000)) << "Video 1 to Audio 2 are not all in the track area's view";

    Key* key = mixerKey(timeline);
    ASSERT_TRUE(key);
    if (QWidget* dock = timeline->mixerDock()) {
        EXPECT_TRUE(dock->isVisible());
        EXPECT_GE(dock->height(), dock->sizeHint().height()) << "the docked mixer is cut";
        EXPECT_TRUE(key->lit());
        EXPECT_FALSE(Defaults::standard().boolValue(TimelinePanel::mixerDockedKey).has_value())
            << "nothing to store where the mixer fits";
    } else {
        EXPECT_FALSE(key->lit()) << "the hidden mixer's key reads on";
        EXPECT_EQ(Defaults::standard().boolValue(TimelinePanel::mixerDockedKey), std::optional<bool>(false));
    }
    // The top row keeps its least whatever the timeline took.
    EXPECT_GE(app->view().compact()->viewer()->height(), int(CompactSizes::topRowMin) - 1);
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, AppFirstScreen,
    testing::Values(FirstScreen {"default_1600x1000", {1600, 1000}, false},
        FirstScreen {"maximised_1600x1000", {1600, 1000}, true},
        FirstScreen {"default_1280x800", {1280, 800}, false},
        FirstScreen {"maximised_1280x800", {1280, 800}, true},
        FirstScreen {"maximised_1920x1200", {1920, 1200}, true}),
    [](const testing::TestParamInfo<FirstScreen>& info) { return std::string(info.param.name); });

class AppFirstScreenTall : public AppFirstScreenBase { };

TEST_F(AppFirstScreenTall, ATallWindowKeepsTheDockedMixerAtTheFirstStart)
{
    app->window().setGeometry(QRect(0, 0, 1600, 1152));
    ASSERT_NO_FATAL_FAILURE(start());
    TimelinePanel* timeline = app->view().compact()->timeline();
    ASSERT_TRUE(waitUntil([&] { return timeline->isVisible(); }, 5000));
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(timeline->mixerDock(), nullptr) << "a window with room hid the mixer";
    // A split dragged once is the user's: the layout keeps it from then on.
    CompactLayout* compact = app->view().compact();
    const double shown = compact->splitFrac();
    compact->dragSplit(40);
    compact->endDrags();
    EXPECT_NEAR(compact->splitFrac(), shown + 40.0 / compact->height(), 1e-6)
        << "the drag began from the split shown";
}

} // namespace

} // namespace tx::test
