/*
 * Pins down what retiming does to a timeline: the clip's new length, the clips after it, the
 * linked sound, fades, the status line and the undo label. A test builds a Project, loads it into
 * the fixture's model, runs an edit and reads the result back through clips(track) or project().
 * The Project it built serves as the picture from before and supplies the clip ids. The last test
 * compares plain Project values and needs no model.
 */
#include "editor/frame_grid.h"
#include "model/speed_ramps.h"
#include "support/editor_fixture.h"
#include "tools/speed/retiming.h"

namespace tx::test {

namespace {

class Retime : public EditOps {
protected:
    // 0 "Video 3", 1 "Video 2", 2 "Video 1", 3 "Audio 1", 4 "Audio 2".
    static Project tenSecondsWithNeighbours(bool soundLocked)
    {
        // The linked pair covers 2 to 12 s with clips touching it, so a shift shows at once. After
        // the prepend its picture is clip 1 on track 2, while its sound is still clip 0 on track
        // 3.
        Project p = linkedPair(2, 10, soundLocked);
        p.tracks[2].clips.prepend(makeClip(QStringLiteral("before"), 0, 2));
        p.tracks[2].clips.append(makeClip(QStringLiteral("after"), 12, 3));
        p.tracks[3].clips.append(makeClip(QStringLiteral("after sound"), 12, 3));
        return p;
    }
};

TEST_F(Retime, SpeedTwoHalvesTheClipMovesWhatFollowsAndTakesTheUnlockedPartner)
{
    for (const bool locked : {false, true}) {
        const Project before = tenSecondsWithNeighbours(locked);
        load(before);
        const QUuid id = before.tracks[2].clips[1].id;
        (void)setSpeed(*model, id, 2);
        EXPECT_EQ(model->status(), QStringLiteral("Speed 2\u00D7: the clip is now 5.0 s long."));
        const QList<Clip>& video = clips(2);
        EXPECT_DOUBLE_EQ(video[0].start, 0);
        EXPECT_DOUBLE_EQ(video[1].duration, 5);
        EXPECT_DOUBLE_EQ(video[1].inPoint, before.tracks[2].clips[1].inPoint);
        // Ten seconds of footage at speed 2 play in 5 s, so the clip ends at 2 + 5 = 7 and its
        // follower moves there from 12.
        EXPECT_DOUBLE_EQ(video[2].start, 7);
        const QList<Clip>& sound = clips(3);
        // A locked partner does not stop the edit: its track keeps its length, speed and follower
        // at 12, and the picture is retimed alone.
        EXPECT_DOUBLE_EQ(sound[0].duration, locked ? 10 : 5) << locked;
        EXPECT_DOUBLE_EQ(sound[0].speed, locked ? 1 : 2) << locked;
        EXPECT_DOUBLE_EQ(sound[1].start, locked ? 12 : 7) << locked;
        EXPECT_EQ(model->undoLabel(), QStringLiteral("Adjust speed"));
        model->undo();
        EXPECT_EQ(project(), before);
    }
}

TEST_F(Retime, APartnerOffByMoreThanAMillisecondIsNotAPartner)
{
    Project p = linkedPair(0, 10);
    // The two starts lie on either side of the 1 ms limit: 2 ms apart leaves the clip alone in its
    // group, 0.9 ms apart still counts as linked.
    p.tracks[3].clips[0].start = 0.002;
    load(p);
    const QList<std::pair<int, int>> group = Retiming::group(project(), p.tracks[2].clips[0].id);
    ASSERT_EQ(group.size(), 1);
    p.tracks[3].clips[0].start = 0.0009;
    load(p);
    EXPECT_EQ(Retiming::group(project(), p.tracks[2].clips[0].id).size(), 2);
}

TEST_F(Retime, SpeedsAreClampedAndFadesKeptWithinHalfTheLength)
{
    // NaN fails every ordering comparison, so it needs a defined result of its own: it ends at the
    // lower limit, 0.1.
    const struct {
        double asked, stored;
    } cases[] = {{0.02, 0.1}, {250, 100}, {std::nan(""), 0.1}};
    for (const auto& c : cases) {
        Project p;
        p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 10)};
        load(p);
        (void)setSpeed(*model, p.tracks[2].clips[0].id, c.asked);
        EXPECT_DOUBLE_EQ(clips(2)[0].speed, c.stored) << c.asked;
    }
    Project p;
    Clip faded = makeClip(QStringLiteral("A"), 0, 8);
    faded.fadeIn = 3;
    faded.fadeOut = 1;
    p.tracks[2].clips = {faded};
    load(p);
    (void)setSpeed(*model, faded.id, 2);
    // Speed 2 turns 8 s into 4 s, half of which is 2 s: the 3 s fade-in is cut to 2, the 1 s
    // fade-out already fits.
    EXPECT_DOUBLE_EQ(clips(2)[0].fadeIn.value(), 2);
    EXPECT_DOUBLE_EQ(clips(2)[0].fadeOut.value(), 1);
}

TEST_F(Retime, TitlesAndLockedClipsAreRefused)
{
    Project p;
    Clip title = makeClip(QStringLiteral("T"), 0, 4);
    title.kind = Clip::ClipKind::title;
    p.tracks[1].clips = {title};
    p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 4)};
    p.tracks[2].locked = true;
    load(p);
    // A title, a clip on a locked track and an id that belongs to no clip. The status is cleared
    // each round, so the text checked comes from this call.
    for (const QUuid& id : {title.id, p.tracks[2].clips[0].id, QUuid::createUuid()}) {
        model->setStatus({});
        (void)setSpeed(*model, id, 2);
        EXPECT_EQ(model->status(), Retiming::speedRefusal);
        (void)setRamp(*model, id, SpeedRamps::presets()[0].points);
    }
    EXPECT_EQ(project(), p);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(Retime, RampsAreStoredNormalisedAndNamed)
{
    Project p;
    p.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 10)};
    load(p);
    const QUuid id = p.tracks[2].clips[0].id;
    const SpeedRamps::Preset& hero = SpeedRamps::presets()[1];
    (void)setRamp(*model, id, hero.points);
    EXPECT_EQ(clips(2)[0].speedCurve, hero.points);
    Clip expected = p.tracks[2].clips[0];
    expected.speedCurve = hero.points;
    // The footage's length at the ramp, to the nearest whole frame.
    const double length = FrameGrid::nearest(expected.durationFor(10), p.settings.fps);
    EXPECT_DOUBLE_EQ(clips(2)[0].duration, length);
    EXPECT_EQ(model->status(),
        QStringLiteral("Hero: the clip is now %1 s long.").arg(QString::asprintf("%.1f", length)));

    (void)setRamp(*model, id, QList<SpeedPoint> {{0.5, 2}});
    // One point makes no curve, so none is stored and the clip has its full length again, though
    // the status still speaks of a ramp.
    EXPECT_FALSE(clips(2)[0].speedCurve.has_value());
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Ramp: the clip is now ")));
    EXPECT_NEAR(clips(2)[0].duration, 10, 1e-9) << "the footage is kept";

    (void)setRamp(*model, id, QList<SpeedPoint> {{0.7, 1}, {0.2, 0.5}});
    EXPECT_EQ(clips(2)[0].speedCurve, SpeedRamps::normalized({{0.2, 0.5}, {0.7, 1}}));
    EXPECT_EQ(SpeedRamps::name(clips(2)[0].speedCurve), QStringLiteral("Custom ramp"));
    (void)setRamp(*model, id, std::nullopt);
    EXPECT_EQ(model->status(), Retiming::rampRemoved);
    EXPECT_NEAR(clips(2)[0].duration, 10, 1e-9);
}

TEST_F(Retime, RetimingASmoothClipStartsFromItsFootage)
{
    Project p;
    const MediaItem footage = media(30);
    p.media = {footage};
    Clip plain = makeClip(QStringLiteral("A"), 0, 10, footage.id);
    plain.inPoint = 3;
    plain.speed = 0.25;
    plain.duration = 8; // 2 s of footage
    Clip smooth = plain;
    // The smooth clip plays another file at speed 1, and smoothFrom holds the way back to the
    // footage. The copy keeps the plain clip's id, so the two results can be compared whole.
    smooth.smoothFrom = MediaRef {footage.id, 3, 0.25, std::nullopt};
    smooth.smooth = QStringLiteral("flow");
    smooth.mediaID = QUuid::createUuid();
    smooth.inPoint = 0;
    smooth.speed = 1;
    p.tracks[2].clips = {smooth};
    load(p);
    (void)setSpeed(*model, smooth.id, 0.5);
    Project q = p;
    q.tracks[2].clips = {plain};
    Project viaPlain = q;
    Retiming::retime(viaPlain, plain.id, [](Clip& c) { c.speed = 0.5; });
    EXPECT_EQ(clips(2)[0], viaPlain.tracks[2].clips[0]);
    // The 2 s of footage at speed 0.5; counting from the clip's own 8 s at speed 1 would give 16.
    EXPECT_DOUBLE_EQ(clips(2)[0].duration, 4);
}

TEST_F(Retime, KeepPitchIsStoredAsFalseOrAbsentOnTheWholeGroup)
{
    const Project p = linkedPair(0, 4);
    load(p);
    const QUuid id = p.tracks[2].clips[0].id;
    (void)setKeepPitch(*model, id, false);
    // The comparison holds only for a stored false; an absent value would not match.
    EXPECT_EQ(clips(2)[0].keepPitch, false);
    EXPECT_EQ(clips(3)[0].keepPitch, false);
    (void)setKeepPitch(*model, id, true);
    EXPECT_FALSE(clips(2)[0].keepPitch.has_value());
    EXPECT_FALSE(clips(3)[0].keepPitch.has_value());
}

TEST(SpeedChangeName, NamesTheKindOfSpeedEdit)
{
    Project before;
    before.tracks[2].clips = {makeClip(QStringLiteral("A"), 0, 4)};
    EXPECT_EQ(Retiming::speedChangeName(before, before), std::nullopt);

    Project both = before;
    both.tracks[2].clips[0].speed = 2;
    EXPECT_EQ(Retiming::speedChangeName(before, both), QStringLiteral("Adjust speed"));
    // Speed and reversal have both changed here, and the reversal gives the name. An empty
    // MediaRef is enough, as what counts is that one is set.
    both.tracks[2].clips[0].reversedFrom = MediaRef {};
    EXPECT_EQ(Retiming::speedChangeName(before, both), QStringLiteral("Reverse"));

    Project smooth = before;
    smooth.tracks[2].clips[0].smoothFrom = MediaRef {};
    EXPECT_EQ(Retiming::speedChangeName(before, smooth), QStringLiteral("Smooth slow motion"));

    Project frozen = before;
    frozen.tracks[2].clips.append(makeClip(QStringLiteral("Freeze frame"), 4, 2));
    EXPECT_EQ(Retiming::speedChangeName(before, frozen), QStringLiteral("Freeze frame"));

    Project renamed = before;
    // A new clip with this name means a freeze; an existing clip renamed to it does not.
    renamed.tracks[2].clips[0].name = QStringLiteral("Freeze frame");
    EXPECT_EQ(Retiming::speedChangeName(before, renamed), std::nullopt);
}

} // namespace

} // namespace tx::test
