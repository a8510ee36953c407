/*
 * Exercises the automatic tools at two levels. AutoEnhance::effects and removeSilences are called
 * directly with numbers, so their results can be checked by hand; the tools that take the model
 * run on a loaded project and are judged by the clip they pick, the status they leave and the undo
 * steps they make. In the fixture's projects track 2 holds picture clips and tracks 3 and 4 hold
 * sound.
 */
#include "tools/auto/auto_enhance.h"
#include "tools/auto/auto_tools.h"

#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeClip;

QStringList engines(const QList<EffectInstance>& effects)
{
    QStringList out;
    for (const EffectInstance& e : effects)
        out << e.engine;
    return out;
}

// Reads the first effect with that engine. If there is none, the failure is recorded and NAN
// returned, which equals nothing, so the caller's comparison fails too. A missing key is not
// reported.
double param(const QList<EffectInstance>& effects, const QString& engine, const QString& key)
{
    for (const EffectInstance& e : effects)
        if (e.engine == engine)
            return e.params.value(key).value;
    ADD_FAILURE() << "no " << engine.toStdString();
    return NAN;
}

TEST(AutoEnhance, CorrectionsFollowTheStatistics)
{
    // A neutral picture at the target luma with a bright peak: only contrast 1 and vibrance.
    auto fx = AutoEnhance::effects({0.42, 0.42, 0.42, 0.9}, 1);
    EXPECT_EQ(engines(fx), (QStringList {"basic", "vibrance"}));
    EXPECT_EQ(param(fx, "basic", "c"), 1);
    EXPECT_EQ(param(fx, "basic", "s"), 1);
    EXPECT_DOUBLE_EQ(param(fx, "vibrance", "a"), 0.2);
    for (const EffectInstance& e : fx)
        EXPECT_EQ(e.presetID, QStringLiteral("auto.enhance"));

    // From 0.01 to the target 0.42 is over five stops, so this value is a ceiling. For 0.37 the
    // expected 0.128 matches 0.7 * log2(0.42 / 0.37), while 0.4 is near enough to the target to
    // get no exposure effect.
    EXPECT_DOUBLE_EQ(param(AutoEnhance::effects({0.01, 0.01, 0.01, 0.9}, 1), "exposure", "ev"), 1.5);
    EXPECT_EQ(engines(AutoEnhance::effects({0.4, 0.4, 0.4, 0.9}, 1)).count("exposure"), 0);
    EXPECT_NEAR(param(AutoEnhance::effects({0.37, 0.37, 0.37, 0.9}, 1), "exposure", "ev"), 0.128, 0.001);

    // Red above blue by 0.3 moves the temperature 1800 up from the neutral 6500; the mirrored
    // picture moves it 1800 down.
    EXPECT_DOUBLE_EQ(param(AutoEnhance::effects({0.57, 0.42, 0.27, 0.9}, 1), "temp", "k"), 8300);
    EXPECT_DOUBLE_EQ(param(AutoEnhance::effects({0.27, 0.42, 0.57, 0.9}, 1), "temp", "k"), 4700);
    EXPECT_DOUBLE_EQ(param(AutoEnhance::effects({0.42, 0.42, 0.42, 0.25}, 1), "basic", "c"), 1.35);

    // Strength 0 on a dark, bluish picture: exposure drops out, while temp and vibrance stay in
    // the list with neutral values.
    fx = AutoEnhance::effects({0.1, 0.1, 0.3, 0.5}, 0);
    EXPECT_EQ(engines(fx), (QStringList {"temp", "basic", "vibrance"}));
    EXPECT_EQ(param(fx, "temp", "k"), 6500);
    EXPECT_EQ(param(fx, "temp", "tint"), 0);
    EXPECT_EQ(param(fx, "vibrance", "a"), 0);
}

class AutoTools : public test::EditOps { };

TEST_F(AutoTools, TheLongestAudioClipOrTheSelectedOneIsTheSong)
{
    Project p;
    p.tracks[2].clips = {makeClip("V", 0, 5)};
    p.tracks[3].clips = {makeClip("short", 0, 3)};
    // Two clips share the greatest length, and the earlier one must win.
    p.tracks[4].clips = {makeClip("long", 0, 60), makeClip("tie", 70, 60)};
    load(p);
    EXPECT_EQ(musicClip(*model)->name, QStringLiteral("long"));
    // A selected picture clip is no song, so the choice falls back to the longest sound.
    model->setSelection(Selection::clip(clips(2)[0].id));
    EXPECT_EQ(musicClip(*model)->name, QStringLiteral("long"));
    model->setSelection(Selection::clip(clips(3)[0].id));
    EXPECT_EQ(musicClip(*model)->name, QStringLiteral("short"));
}

TEST_F(AutoTools, ASilenceIsCutOutAndTheFollowersMoveUp)
{
    Project p;
    Clip talk = makeClip("talk", 2, 10, QUuid::createUuid());
    talk.transitionIn = TransitionInstance {QStringLiteral("t"), QStringLiteral("dissolve"), 0.5, {}};
    p.tracks[2].clips = {talk, makeClip("after", 12, 3)};
    p.tracks[0].clips = {makeClip("title", 13, 2)};
    // The silence counts from the clip's own start, not the timeline. Keeping 0.12 s at both ends
    // removes 2 - 0.24 = 1.76 s: the pieces cover 0 to 4.12 and 5.88 to 10, and the second starts
    // at 2 + 4.12 = 6.12.
    const double removed = removeSilences(p, talk.id, {{4, 6}}, 0.12);
    EXPECT_NEAR(removed, 1.76, 1e-9);
    const QList<Clip>& track = p.tracks[2].clips;
    ASSERT_EQ(track.size(), 3);
    EXPECT_DOUBLE_EQ(track[0].start, 2);
    EXPECT_NEAR(track[0].duration, 4.12, 1e-9);
    EXPECT_TRUE(track[0].transitionIn);
    EXPECT_NEAR(track[1].start, 6.12, 1e-9);
    EXPECT_NEAR(track[1].inPoint, 5.88, 1e-9);
    EXPECT_NEAR(track[1].duration, 4.12, 1e-9);
    // Only the first piece keeps the transition; otherwise it would play again at the cut.
    EXPECT_FALSE(track[1].transitionIn);
    EXPECT_NEAR(track[2].start, 12 - 1.76, 1e-9);
    EXPECT_EQ(p.tracks[0].clips[0].start, 13); // another, unlinked track never moves
}

TEST_F(AutoTools, SilencesAtTheEdgesLeaveSliversOnlyAboveFiftyMilliseconds)
{
    Project p;
    const Clip talk = makeClip("talk", 0, 10, QUuid::createUuid());
    p.tracks[2].clips = {talk};
    Project q = p;
    removeSilences(p, talk.id, {{0, 2}}, 0.12);
    EXPECT_EQ(p.tracks[2].clips.size(), 2);
    EXPECT_NEAR(p.tracks[2].clips[0].duration, 0.12, 1e-9);
    // With 0.05 s kept, the leading sliver is not above the limit and is dropped; 0.12 s above
    // survived as a clip.
    removeSilences(q, talk.id, {{0, 2}}, 0.05);
    EXPECT_EQ(q.tracks[2].clips.size(), 1);
    Project none = q;
    EXPECT_EQ(removeSilences(none, QUuid::createUuid(), {{0, 2}}, 0.05), 0);
    EXPECT_EQ(none, q);
}

TEST_F(AutoTools, LinkedSoundIsRebuiltPairwise)
{
    Project p;
    const QUuid media = QUuid::createUuid();
    const QUuid link = QUuid::createUuid();
    Clip picture = makeClip("pic", 0, 10, media);
    picture.linkID = link;
    picture.muted = true;
    Clip sound = makeClip("snd", 0, 10, media);
    sound.linkID = link;
    p.tracks[2].clips = {picture};
    p.tracks[3].clips = {sound};
    removeSilences(p, sound.id, {{4, 6}}, 0.12);
    ASSERT_EQ(p.tracks[2].clips.size(), 2);
    ASSERT_EQ(p.tracks[3].clips.size(), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(p.tracks[2].clips[k].linkID, p.tracks[3].clips[k].linkID);
        // Had the pieces kept the old link, all four would belong to one group instead of two
        // pairs.
        EXPECT_NE(p.tracks[2].clips[k].linkID, link);
    }
    EXPECT_NE(p.tracks[2].clips[0].linkID, p.tracks[2].clips[1].linkID);
}

TEST_F(AutoTools, NothingToWorkOnSaysSo)
{
    load(Project {});
    (void)sceneDetect(*model, std::nullopt);
    EXPECT_EQ(model->status(), QStringLiteral("No video clips to look at."));
    (void)silenceCut(*model, std::nullopt);
    EXPECT_EQ(model->status(), QStringLiteral("Select a clip with talking in it."));
    (void)autoEnhance(*model, std::nullopt);
    EXPECT_EQ(model->status(), QStringLiteral("No video clips to enhance."));
    (void)beatSync(*model);
    // Covers all four calls above: a tool with nothing to do must leave no undo step.
    EXPECT_EQ(steps(), 0u);
}

} // namespace
} // namespace tx
