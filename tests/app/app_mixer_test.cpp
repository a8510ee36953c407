// The mixer on the composed program, offscreen: a tone on an audio track plays, the mixer window
// opens, and its channel fader pulled down to −6 dB lowers the channel's meter and the exported
// sound by 6 dB, measured on the exported files with the ffmpeg program; the mixer docked under
// the timeline pops the window out and hides itself, and the studio strip's MIXER key brings it
// back.
#include "app_driver.h"
#include "wire_mixer.h"

#include "audio/audio_edit_hooks.h"
#include "ui/kit/key.h"
#include "ui/kit/label2.h"
#include "ui/mixer/channel_strip.h"
#include "ui/mixer/level_meter.h"
#include "ui/mixer/meter_ticker.h"
#include "ui/mixer/mixer_dock.h"
#include "ui/mixer/mixer_view.h"
#include "ui/mixer/mixer_window.h"
#include "ui/mixer/studio_control_strip.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/timeline/timeline_panel.h"

#include <QLabel>
#include <QPushButton>

namespace tx::test {

namespace {

class AppMixer : public AppDriver { };

TEST_F(AppMixer, AChannelFaderDownSixDecibelsLowersTheMeterAndTheExport)
{
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    const QUuid trackID = model().project().tracks[audio].id;

    // The export at unity first.
    const QString loud = out(QStringLiteral("loud.mp4"));
    ASSERT_TRUE(exportMovie(loud));

    // Play and open the mixer: the channel's meter rises with the tone.
    key(Qt::Key_Home);
    app->mixer().show();
    ASSERT_TRUE(app->mixer().isOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mixer().window()));
    MixerView* view = app->mixer().view();
    ChannelStrip* strip = nullptr;
    for (ChannelStrip* s : view->strips())
        if (s->trackID() == trackID)
            strip = s;
    ASSERT_TRUE(strip) << "no strip for the tone's track";
    LevelMeter* meter = strip->meter();
    model().togglePlay();
    ASSERT_TRUE(model().playing());
    // The meter's level over six ticks of the shared clock (it decays between peaks), read after
    // each tick.
    MeterTicker& ticker = MeterTicker::shared();
    auto level = [&] {
        double top = 0;
        for (int i = 0; i < 6; ++i) {
            const std::uint64_t tick = ticker.tick();
            EXPECT_TRUE(waitUntil([&] { return ticker.tick() > tick; }, 10000))
                << "the meters' clock stopped";
            top = std::max(top, meter->shownFraction());
        }
        return top;
    };
    ASSERT_TRUE(waitUntil([&] { return meter->shownFraction() > 0.5; }, 10000))
        << "the channel meter never rose while the tone played";
    const double before = level();

    // The fader pressed where −6 dB lies: 2·(1 − y/h) = 10^(−6/20).
    VerticalFader* fader = strip->fader();
    const double gain = std::pow(10.0, -6.0 / 20);
    const double y = (1 - gain / 2) * fader->height();
    click(fader, QPointF(fader->width() / 2.0, y));
    EXPECT_NEAR(model().project().tracks[audio].volume, gain, 0.01);
    EXPECT_EQ(strip->level()->text(), QStringLiteral("-6.0 dB"));
    // The new level reaches the sound being played after the buffers already on their way: the
    // meter falls once they have played, then reads the lowered sound.
    bool fell = false;
    for (int i = 0; i < 100 && !fell; ++i)
        fell = level() < before - 0.05;
    ASSERT_TRUE(fell) << "the meter never fell from " << before;
    const double after = level();
    if (model().playing())
        model().togglePlay();
    // 6 dB is a tenth of the meter's 60 dB scale.
    EXPECT_NEAR(before - after, 0.1, 0.04) << "meter " << before << " → " << after;

    const QString quiet = out(QStringLiteral("quiet.mp4"));
    ASSERT_TRUE(exportMovie(quiet));
    const std::optional<double> a = rmsDB(loud, 1, 3), b = rmsDB(quiet, 1, 3);
    ASSERT_TRUE(a && b) << "the exports' sound cannot be read";
    EXPECT_NEAR(*a - *b, 6.0, 0.2) << "loud " << *a << " dB, quiet " << *b << " dB";
    app->mixer().close();
}

} // namespace

namespace {

TEST_F(AppMixer, TheDockedMixerPopsOutTheWindowAndHidesItself)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TimelinePanel* timeline = app->view().compact()->timeline();
    ASSERT_TRUE(timeline->mixerDocked()) << "docked unless the user hid it";
    auto* dock = qobject_cast<MixerDock*>(timeline->mixerDock());
    ASSERT_NE(dock, nullptr) << "the timeline shows the docked mixer";
    EXPECT_EQ(dock->header()->text(), MixerView::headerText(MixerView::channelCount(model().project())));
    ASSERT_FALSE(dock->strips().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return dock->strips()[0]->meter()->isVisible(); }, 5000));

    click(dock->popOutButton(),
        QPointF(dock->popOutButton()->width() / 2.0, dock->popOutButton()->height() / 2.0));
    EXPECT_TRUE(app->mixer().isOpen());
    app->mixer().close();

    QPushButton* hide = dock->hideButton();
    click(hide, QPointF(hide->width() / 2.0, hide->height() / 2.0));
    EXPECT_TRUE(waitUntil([&] { return timeline->mixerDock() == nullptr; }, 5000)) << "the dock stayed";
    EXPECT_FALSE(timeline->mixerDocked());
    timeline->setMixerDocked(true);
    EXPECT_NE(qobject_cast<MixerDock*>(timeline->mixerDock()), nullptr);
}

} // namespace

namespace {

TEST_F(AppMixer, TheStudioStripsMixerKeyHidesAndBringsBackTheDock)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TimelinePanel* timeline = app->view().compact()->timeline();
    ASSERT_NE(timeline->mixerDock(), nullptr);
    int arranged = 0;
    std::unique_ptr<QWidget> strip(studioControlStrip(
        model(), Look::studio(), [] {}, [&arranged] { ++arranged; }));
    auto* studio = qobject_cast<StudioControlStrip*>(strip.get());
    ASSERT_NE(studio, nullptr);
    EXPECT_TRUE(studio->mixerKey()->lit());
    studio->mixerKey()->click();
    EXPECT_EQ(timeline->mixerDock(), nullptr);
    EXPECT_FALSE(studio->mixerKey()->lit());
    studio->mixerKey()->click();
    EXPECT_NE(qobject_cast<MixerDock*>(timeline->mixerDock()), nullptr) << "the dock comes back";
    studio->keys().last()->click();
    EXPECT_EQ(arranged, 1);
}

} // namespace

namespace {

TEST_F(AppMixer, TheAudioPanelHooksAskNothingOfAProgramThatIsGone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::shared_ptr<AudioEditHooks> audio = model().hooks().audio;
    ASSERT_TRUE(audio && audio->panelAutoOpen);
    app.reset();
    // The hooks are shared with whoever holds them; one held past the program may still call them.
    EXPECT_FALSE(audio->panelAutoOpen());
    audio->openAudioFXPanel(QUuid::createUuid(), QUuid::createUuid());
}

} // namespace

} // namespace tx::test
