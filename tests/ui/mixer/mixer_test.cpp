/*
 * Exercises the mixer from its smallest parts up to its window. Widget tests send synthetic mouse
 * events or call the tick by hand, then compare values, redraw counts and clock state, so the
 * results don't depend on real input. Rule and store tests call pure conversions and the peak
 * decay directly. The Mixer fixture loads a project into an edit model, and there a fader edit has
 * to travel through the model and come back to the strip that sent it. Meter clock tests share one
 * ticker, so they expect it to be empty when they start.
 */
#include "audio/meter_store.h"
#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/kit/label2.h"
#include "ui/mixer/channel_strip.h"
#include "ui/mixer/level_meter.h"
#include "ui/mixer/master_strip.h"
#include "ui/mixer/meter_ticker.h"
#include "ui/mixer/mixer_rules.h"
#include "ui/mixer/mixer_view.h"
#include "ui/mixer/mixer_window.h"
#include "ui/mixer/toggle_key.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/theme/look.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

// Delivers one left-button mouse event at a point in the widget's own coordinates. It is sent, not
// posted, so the widget has finished handling it when this returns and the next line can check the
// result.
void press(QWidget* w, QPointF at, QEvent::Type type = QEvent::MouseButtonPress)
{
    // Qt reports the buttons still held after the event, so a release carries none, while a move
    // names no button of its own but still holds the left one. A handler that checks held buttons
    // during a drag relies on that.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(VerticalFader, APressGivesTheValueUnderThePointerClampedAndADoubleClickUnity)
{
    VerticalFader fader(0.3, Look::studio());
    fader.resize(36, 200);
    QList<double> seen;
    QObject::connect(&fader, &VerticalFader::valueChanged, [&](double v) { seen.append(v); });
    // On a 200-point fader the value is 2 × (1 − y / 200): y 150 gives 0.5 and y 100 gives 1.
    // Points outside the widget are held to the ends, so y −40, which would work out to 2.4, gives
    // 2.
    const struct {
        double y;
        double value;
    } cases[] = {{100, 1.0}, {0, 2.0}, {200, 0.0}, {-40, 2.0}, {260, 0.0}, {150, 0.5}};
    for (const auto& c : cases) {
        press(&fader, {18, c.y});
        EXPECT_DOUBLE_EQ(fader.value(), c.value) << "y " << c.y;
        press(&fader, {18, c.y}, QEvent::MouseButtonRelease);
    }
    // A drag follows the pointer, absolutely.
    press(&fader, {18, 100});
    press(&fader, {18, 50}, QEvent::MouseMove);
    EXPECT_DOUBLE_EQ(fader.value(), 1.5);
    press(&fader, {18, 50}, QEvent::MouseButtonRelease);
    // By position y 20 would mean 1.8, so reading 1.0 proves that the double-click resets the
    // fader instead of following the pointer.
    press(&fader, {18, 20}, QEvent::MouseButtonDblClick);
    EXPECT_DOUBLE_EQ(fader.value(), 1.0);
    // setValue shows a stored value without emitting, and a value past 2 is drawn, not clamped.
    const qsizetype before = seen.size();
    fader.setValue(2.4);
    EXPECT_EQ(seen.size(), before);
    EXPECT_DOUBLE_EQ(fader.value(), 2.4);
    // 2.4 lies at 200 × (1 − 1.2) = −40, above the top edge; a clamped position would be 0.
    EXPECT_LT(VerticalFader::yFor(2.4, 200), 0);
    EXPECT_DOUBLE_EQ(VerticalFader::yFor(1, 200), 100);
}

TEST(LevelMeter, TheBarIsLinearInDecibelsAndTheFlagShowsAboveMinusHalfADecibel)
{
    // The bar spans 60 dB: a peak of 0.1 is −20 dB, hence 1 − 20/60 = 2/3, and 0.001 is −60 dB,
    // the empty end. 0.95 is about −0.45 dB and raises the flag; 0.94, about −0.54 dB, does not.
    // Silence and NaN both read as an empty bar without a flag.
    const struct {
        float peak;
        double fraction;
        bool clip;
    } cases[] = {{0, 0, false}, {1.0f, 1, true}, {0.95f, 1 + 20 * std::log10(0.95) / 60, true},
        {0.94f, 1 + 20 * std::log10(0.94) / 60, false}, {0.001f, 0, false}, {0.1f, 2.0 / 3, false},
        {std::nanf(""), 0, false}};
    for (const auto& c : cases) {
        EXPECT_NEAR(LevelMeter::fraction(c.peak), c.fraction, 1e-6) << c.peak;
        EXPECT_EQ(LevelMeter::clipping(c.peak), c.clip) << c.peak;
    }
}

TEST(LevelMeter, RedrawsOnlyWhenTheLevelMovesMoreThanAFiveHundredthOrTheFlagChanges)
{
    // The meter's source reads this variable by reference, so assigning to it sets what the next
    // tick sees.
    float level = 0.5f;
    LevelMeter meter([&] { return level; }, Look::studio());
    meter.resize(14, 600); // tall enough that 0.002 of the scale is more than a pixel
    meter.tick();
    EXPECT_EQ(meter.redraws(), 1);
    // 0.002 of the scale is 0.12 dB.
    level = 0.5f * std::pow(10.0f, 0.1f / 20);
    // A step of 0.1 dB is 0.0017 of the scale, under the threshold, so the count stays at one.
    meter.tick();
    EXPECT_EQ(meter.redraws(), 1);
    // 0.2 dB above the start is 0.0033 of the scale, two points at this height. It is only 0.1 dB
    // above the level just ignored, so the redraw shows that an ignored step does not move the
    // point of comparison.
    level = 0.5f * std::pow(10.0f, 0.2f / 20);
    meter.tick();
    EXPECT_EQ(meter.redraws(), 2);
    level = 1.0f;
    meter.tick();
    EXPECT_TRUE(meter.shownClip());
    EXPECT_DOUBLE_EQ(meter.shownFraction(), 1);
}

TEST(LevelMeter, ALevelThatMovesTheBarByLessThanAPixelRepaintsNothing)
{
    float level = 0.5f;
    LevelMeter meter([&] { return level; }, Look::studio());
    // At 100 points one pixel is 0.01 of the scale, or 0.6 dB, so here the pixel limit decides and
    // not the 0.002 threshold.
    meter.resize(14, 100);
    meter.tick();
    ASSERT_EQ(meter.redraws(), 1);
    // 0.2 dB is 0.0033 of the scale, a third of a pixel on a 100-point meter: read, not redrawn.
    level = 0.5f * std::pow(10.0f, 0.2f / 20);
    meter.tick();
    // The shown fraction follows the new level even though no repaint was asked for.
    EXPECT_NEAR(meter.shownFraction(), LevelMeter::fraction(level), 1e-9);
    EXPECT_EQ(meter.redraws(), 1);
    // Small steps add up: once the bar is a pixel higher it is redrawn.
    level = 0.5f * std::pow(10.0f, 0.7f / 20);
    // 0.7 dB is 1.17 pixels from the bar last drawn, but the step from the level last read is 0.5
    // dB, 0.83 of a pixel. The redraw therefore depends on measuring from the drawn bar.
    meter.tick();
    EXPECT_EQ(meter.redraws(), 2);
    EXPECT_TRUE(meter.testAttribute(Qt::WA_OpaquePaintEvent)) << "a repaint never reaches the strip behind";
}

TEST(MeterTicker, OnlyVisibleMetersAreReadAndTheLastOneLeavingStopsTheClock)
{
    MeterTicker& ticker = MeterTicker::shared();
    int readsA = 0, readsB = 0;
    QWidget window;
    // The source counts its calls and returns zero, so the counters tell how often a meter was
    // read while its level stays put.
    auto* a = new LevelMeter([&] { return float(++readsA) * 0; }, Look::studio(), &window);
    auto* b = new LevelMeter([&] { return float(++readsB) * 0; }, Look::studio(), &window);
    // Constructing a meter does not register it; becoming visible does.
    EXPECT_EQ(ticker.count(), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(ticker.count(), 2);
    EXPECT_TRUE(ticker.running());
    ticker.add(a); // twice: one entry
    EXPECT_EQ(ticker.count(), 2);
    // The running clock may have ticked while the window was being exposed, so the counts are
    // taken here. No events are processed before the manual fire, which makes exactly one more
    // read certain.
    const int a0 = readsA, b0 = readsB;
    ticker.fire();
    EXPECT_EQ(readsA, a0 + 1);
    EXPECT_EQ(readsB, b0 + 1);
    window.hide();
    EXPECT_EQ(ticker.count(), 0);
    EXPECT_FALSE(ticker.running());
    ticker.fire();
    EXPECT_EQ(readsA, a0 + 1) << "a hidden window's meter was read";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Deleting a visible meter has to unregister it, or the ticker would keep a pointer to a dead
    // widget. Qt also takes it out of the window's children, so the window won't delete it again.
    delete b;
    EXPECT_TRUE(ticker.running()) << "the first of two meters leaving stopped the clock";
    delete a;
    EXPECT_FALSE(ticker.running());
}

// Decay is tied to the tick number, not to the number of reads. Two reads at tick 5 both give 1.0,
// and two at tick 6 both give 0.82; counting reads would make a second meter on the same track
// fall faster.
TEST(MeterStoreReading, TwoMetersOfOneSlotDecayItOncePerTick)
{
    MeterStore store;
    const QUuid track = QUuid::createUuid();
    const int slot = store.slot(track);
    store.report(slot, 1.0f);
    EXPECT_EQ(store.read(track, 5), 1.0f);
    EXPECT_EQ(store.read(track, 5), 1.0f);
    EXPECT_FLOAT_EQ(store.read(track, 6), 0.82f);
    EXPECT_FLOAT_EQ(store.read(track, 6), 0.82f);
    // The master got its peak from the same report but keeps its own tick history: its first read,
    // at tick 6, is still undecayed, and tick 7 brings the first 0.82.
    EXPECT_FLOAT_EQ(store.readMaster(6), 1.0f);
    EXPECT_FLOAT_EQ(store.readMaster(7), 0.82f);
    float v = 0;
    // Ticks 7 to 26 add twenty steps to the one taken at tick 6, hence the power of 21.
    for (std::uint64_t t = 7; t < 27; ++t)
        v = store.read(track, t);
    EXPECT_NEAR(v, std::pow(0.82f, 21), 1e-6);
}

class Mixer : public EditOps {
protected:
    // Tracks 0 … 2 video, 3 and 4 audio; media with and without sound.
    Project withSound(int soundyClipsOnVideo)
    {
        // Builds the project without loading it. Clips sit end to end on track 2, two long each,
        // and the sounding media item comes before the silent one, an order the tests rely on when
        // they index the media.
        Project p;
        const MediaItem sound = media(10, true), silent = media(10, false);
        p.media = {sound, silent};
        for (int i = 0; i < soundyClipsOnVideo; ++i) {
            Clip c = makeClip(QStringLiteral("S"), i * 2, 2);
            c.mediaID = sound.id;
            p.tracks[2].clips.append(c);
        }
        return p;
    }
};

TEST_F(Mixer, ChannelsAreAudioTracksAndVideoTracksWithAnUnmutedClipWithSound)
{
    // Each clip on track 1 fails for a different reason: a title even though it names sounding
    // media, a colour, a muted clip, media without sound, and a media ID the project doesn't hold.
    // None of them may open a channel.
    Project p = withSound(0);
    const MediaItem sound = p.media[0], silent = p.media[1];
    Clip title = makeClip(QStringLiteral("T"), 0, 2);
    title.kind = Clip::ClipKind::title;
    title.mediaID = sound.id;
    Clip colour = makeClip(QStringLiteral("C"), 2, 2);
    colour.kind = Clip::ClipKind::color;
    Clip muted = makeClip(QStringLiteral("M"), 4, 2);
    muted.mediaID = sound.id;
    muted.muted = true;
    Clip quiet = makeClip(QStringLiteral("Q"), 6, 2);
    quiet.mediaID = silent.id;
    Clip missing = makeClip(QStringLiteral("X"), 8, 2);
    missing.mediaID = QUuid::createUuid();
    p.tracks[1].clips = {title, colour, muted, quiet, missing};
    EXPECT_EQ(MixerRules::channels(p).size(), 2) << "only the two audio tracks";
    Clip heard = makeClip(QStringLiteral("H"), 10, 2);
    heard.mediaID = sound.id;
    p.tracks[1].clips.append(heard);
    const QList<Track> channels = MixerRules::channels(p);
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(channels[0].id, p.tracks[1].id) << "timeline order";
}

TEST(MixerRules, ReadoutsAndSnaps)
{
    EXPECT_EQ(MixerRules::dbText(0), QStringLiteral("-80.0 dB"));
    EXPECT_EQ(MixerRules::dbText(1), QStringLiteral("+0.0 dB"));
    EXPECT_EQ(MixerRules::dbText(2), QStringLiteral("+6.0 dB"));
    EXPECT_EQ(MixerRules::panCaption(std::nullopt), QStringLiteral("PAN +0"));
    EXPECT_EQ(MixerRules::panCaption(-0.35), QStringLiteral("PAN -35"));
    // The pan dead zone excludes its own limit: −0.019 becomes no value, which stands for centre,
    // while 0.02 is kept.
    const struct {
        double in;
        std::optional<double> out;
    } pans[] = {{0.015, std::nullopt}, {-0.019, std::nullopt}, {0.02, 0.02}, {-0.5, -0.5}};
    for (const auto& c : pans)
        EXPECT_EQ(MixerRules::snappedPan(c.in), c.out) << c.in;
    EXPECT_EQ(MixerRules::snappedMaster(1.008), std::nullopt);
    EXPECT_EQ(MixerRules::snappedMaster(1.02), 1.02);
}

TEST_F(Mixer, AFaderDragIsOneUndoStepAndTheStripFollowsTheProject)
{
    load(withSound(1));
    MixerView view(*model, Look::studio());
    view.resize(900, 620);
    ASSERT_EQ(view.strips().size(), 3);
    EXPECT_EQ(view.header()->text(), QStringLiteral("Mixer · 3 channels"));
    ChannelStrip* strip = view.strips()[0];
    VerticalFader* fader = strip->fader();
    // The fixed height makes pointer positions predictable: y 100 is 1.0, and y 140 is 2 × (1 −
    // 0.7) = 0.6.
    fader->resize(36, 200);
    press(fader, {18, 100});
    for (int y = 100; y <= 140; y += 10)
        press(fader, {18, double(y)}, QEvent::MouseMove);
    press(fader, {18, 140}, QEvent::MouseButtonRelease);
    EXPECT_DOUBLE_EQ(project().tracks[2].volume, 0.6);
    EXPECT_EQ(steps(), 1u);
    // The strip is compared by address: replacing it on a model change would destroy the fader
    // that is handling the drag.
    EXPECT_EQ(view.strips()[0], strip) << "the strip was rebuilt under the drag";
    EXPECT_EQ(strip->level()->text(), MixerRules::dbText(0.6));
    // An edit made elsewhere shows at once.
    (void)model->updateTrack(
        project().tracks[2].id, [](Track& t) { t.muted = true; }, QStringLiteral("Change track"));
    EXPECT_TRUE(strip->mute()->on());
    EXPECT_EQ(steps(), 2u);
    model->undo();
    EXPECT_FALSE(strip->mute()->on());
    model->undo();
    EXPECT_DOUBLE_EQ(project().tracks[2].volume, 1.0);
    EXPECT_DOUBLE_EQ(strip->fader()->value(), 1.0);
}

TEST_F(Mixer, TheMasterFaderSnapsToUnityNearTheMiddle)
{
    load(withSound(0));
    // A master volume close to 1 is stored as no value at all; 1.02 is far enough away to be
    // stored as it is.
    setMasterVolume(*model, 1.008);
    EXPECT_EQ(project().masterVolume, std::nullopt);
    setMasterVolume(*model, 1.02);
    EXPECT_EQ(project().masterVolume, 1.02);
    MixerView view(*model, Look::studio());
    EXPECT_EQ(view.master()->level()->text(), MixerRules::dbText(1.02));
}

TEST(MixerWindowFrame, SizeFollowsChannelsAndTheFrameStringRoundTrips)
{
    // With twelve channels the wide screen leaves room for 2326 points. The smaller screen caps
    // both sides at 40 less than its own: 1920 − 40 = 1880 and 600 − 40 = 560.
    EXPECT_EQ(MixerWindow::sizeFor(0, {3000, 2000}), QSize(560, 640));
    EXPECT_EQ(MixerWindow::sizeFor(12, {3000, 2000}), QSize(2326, 640));
    EXPECT_EQ(MixerWindow::sizeFor(12, {1920, 600}), QSize(1880, 560));
    const QRect r(30, 40, 900, 640);
    EXPECT_EQ(MixerWindow::frameString(r), QStringLiteral("{{30, 40}, {900, 640}}"));
    EXPECT_EQ(MixerWindow::parseFrame(MixerWindow::frameString(r)), r);
    EXPECT_EQ(MixerWindow::parseFrame(QStringLiteral("not a rectangle")), std::nullopt);
}

TEST_F(Mixer, ClosingStoresTheFrameAndShowingAgainKeepsItsTopLeftCorner)
{
    load(withSound(0));
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("d.json")));
    MixerWindow::Setup setup;
    setup.defaults = &defaults;
    // A fixed screen list keeps placement independent of the display the test runs on.
    setup.screens = [] { return QList<QRect> {QRect(0, 0, 3000, 2000)}; };
    MixerWindow mixer(model.get(), setup);
    mixer.show();
    ASSERT_TRUE(mixer.isOpen());
    EXPECT_EQ(mixer.window()->windowTitle(), QStringLiteral("Tavrix · Mixer"));
    mixer.window()->move(120, 80);
    const QPoint corner = mixer.window()->geometry().topLeft();
    mixer.toggle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(mixer.isOpen());
    ASSERT_TRUE(defaults.string(MixerWindow::frameKey));
    // Another channel: a wider window at the same corner.
    Project p = project();
    p.tracks[2].clips = {makeClip(QStringLiteral("S"), 0, 2)};
    // The clip needs sounding media, otherwise track 2 would not become a third channel and the
    // window would have no reason to widen.
    p.tracks[2].clips[0].mediaID = p.media.isEmpty() ? std::nullopt : std::optional<QUuid>(p.media[0].id);
    load(p);
    mixer.toggle();
    ASSERT_TRUE(mixer.isOpen());
    EXPECT_EQ(mixer.window()->geometry().topLeft(), corner);
    // A corner off every screen centres the window.
    mixer.close();
    QCoreApplication::processEvents();
    // This frame doesn't touch the 3000 × 2000 screen, so its corner must be ignored on the next
    // show.
    defaults.setString(MixerWindow::frameKey, QStringLiteral("{{9000, 9000}, {10, 10}}"));
    mixer.show();
    EXPECT_EQ(mixer.window()->geometry().center(), QRect(0, 0, 3000, 2000).center());
    mixer.close();
}

TEST(MixerWindowNoModel, ShowDoesNothing)
{
    MixerWindow mixer(nullptr);
    mixer.show();
    EXPECT_FALSE(mixer.isOpen());
}

} // namespace

} // namespace tx::test
