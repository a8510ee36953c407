/*
 * Checks how a clip maps time on the timeline to time in its source, at constant speed and along a
 * speed ramp, and how edits keep that mapping intact. Ramp points pair a fraction of the clip's
 * duration with a speed, and the clip's own speed multiplies them. Source time is the area under
 * that rate, measured from the in point, and local time is its inverse. The later tests cover the
 * labels shown for speeds and the normalising and naming of ramps.
 */
#include "model/clip.h"
#include "model/speed_ramps.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

// Starts at 10 and not 0, so that mixing up timeline time and clip-local time shows in the
// results.
Clip makeClip(double duration, double speed = 1, std::optional<QList<SpeedPoint>> ramp = std::nullopt)
{
    Clip c;
    c.name = QStringLiteral("c");
    c.start = 10;
    c.duration = duration;
    c.speed = speed;
    c.speedCurve = std::move(ramp);
    return c;
}

TEST(Clip, ContainsIncludesStartAndExcludesEnd)
{
    Clip c = makeClip(2);
    EXPECT_TRUE(c.contains(10));
    EXPECT_TRUE(c.contains(11.999));
    EXPECT_FALSE(c.contains(12));
    EXPECT_FALSE(c.contains(9.999));
    EXPECT_EQ(c.end(), 12);
    // The end is excluded, so a clip of zero length does not even contain its own start.
    c.duration = 0;
    EXPECT_FALSE(c.contains(10));
}

// Key times are local to the clip. Shifting by -2 moves the keys at 1 and 3 to -1 and 1: a key
// that lands before the start is kept, not dropped. The clip's position, in point and transition
// stay as they were.
TEST(Clip, ShiftKeysMovesEveryKeyframedValueAndNothingElse)
{
    Clip c = makeClip(4);
    c.transform.opacity.keys = {{1, 0}, {3, 1}};
    c.mask.h.setKey(2, 0.3);
    c.volume.setKey(0.5, 0.2);
    EffectInstance fx;
    fx.mix.setKey(1, 0.5);
    fx.params[QStringLiteral("r")].setKey(2, 4);
    c.effects.append(fx);
    c.transitionIn = TransitionInstance {QStringLiteral("p"), QStringLiteral("e"), 1, {}};

    // A shift of 0 must leave the clip equal to the original.
    Clip same = c;
    same.shiftKeys(0);
    EXPECT_EQ(same, c);

    Clip shifted = c;
    shifted.shiftKeys(-2);
    EXPECT_EQ(shifted.transform.opacity.keys[0].t, -1);
    EXPECT_EQ(shifted.transform.opacity.keys[1].t, 1);
    EXPECT_EQ(shifted.mask.h.keys[0].t, 0);
    EXPECT_EQ(shifted.volume.keys[0].t, -1.5);
    EXPECT_EQ(shifted.effects[0].mix.keys[0].t, -1);
    EXPECT_EQ(shifted.effects[0].params[QStringLiteral("r")].keys[0].t, 0);
    EXPECT_EQ(shifted.start, c.start);
    EXPECT_EQ(shifted.inPoint, c.inPoint);
    EXPECT_EQ(shifted.transitionIn, c.transitionIn);
}

// Speeds within 1e-9 of 1 count as normal: 5e-10 away is no change, 2e-9 away is one. A ramp needs
// at least two points to count.
TEST(Clip, SpeedChangeAndRampPredicates)
{
    EXPECT_FALSE(makeClip(1, 1.0000000005).hasSpeedChange());
    EXPECT_TRUE(makeClip(1, 1.000000002).hasSpeedChange());
    const Clip onePoint = makeClip(1, 1, QList<SpeedPoint> {{0.5, 2}});
    EXPECT_FALSE(onePoint.hasRamp());
    EXPECT_FALSE(onePoint.hasSpeedChange());
    EXPECT_TRUE(makeClip(1, 1, QList<SpeedPoint> {{0, 1}, {1, 2}}).hasSpeedChange());
}

TEST(Clip, ConstantSpeedMapping)
{
    const Clip c = makeClip(5, 2);
    // A constant speed is described as a ramp with the same rate at both ends, the knots being in
    // local seconds.
    EXPECT_EQ(c.rateKnots(), (QList<Clip::RateKnot> {{0, 2}, {5, 2}}));
    EXPECT_DOUBLE_EQ(c.sourceTime(3), 6);
    // Times outside the clip carry on at the rate of the nearer end, so 7 s in a 5 s clip still
    // maps to 14.
    EXPECT_DOUBLE_EQ(c.sourceTime(7), 14);
    EXPECT_DOUBLE_EQ(c.sourceTime(-1), -2);
    EXPECT_DOUBLE_EQ(c.localTime(6), 3);
    EXPECT_DOUBLE_EQ(c.sourceLength(), 10);
    EXPECT_DOUBLE_EQ(c.sourceEnd(), 10);
    // The reverse question: 10 s of footage at double speed fills 5 s of timeline.
    EXPECT_DOUBLE_EQ(c.durationFor(10), 5);
    // Speeds at or below zero play at the minimum rate.
    for (double s : {0.0, -3.0})
        EXPECT_DOUBLE_EQ(makeClip(5, s).sourceTime(2), 0.02);
}

// The rate climbs from 1 to 3 over 10 s. Halfway it is 2, with a mean of 1.5 so far, which gives
// 7.5 s of source; over the whole clip the mean is 2, which gives 20.
TEST(Clip, RampedMappingAndItsInverse)
{
    const Clip c = makeClip(10, 1, QList<SpeedPoint> {{0, 1}, {1, 3}});
    EXPECT_DOUBLE_EQ(c.sourceTime(10), 20);
    EXPECT_DOUBLE_EQ(c.sourceTime(5), 7.5);
    EXPECT_NEAR(c.localTime(7.5), 5, 1e-12);
    // Includes times before the start and past the end, where the two mappings must still undo
    // each other.
    for (double t : {-2.0, 0.0, 0.3, 4.2, 9.9, 10.0, 13.0})
        EXPECT_NEAR(c.localTime(c.sourceTime(t)), t, 1e-9) << t;

    // Two points at the same place make a jump, here at local time 1. The flag picks the rate just
    // before the jump; without it the rate just after applies. The source length is 1 s at 1 plus
    // 1 s at 4.
    const Clip jump = makeClip(2, 1, QList<SpeedPoint> {{0, 1}, {0.5, 1}, {0.5, 4}, {1, 4}});
    EXPECT_EQ(jump.rate(1, true), 1);
    EXPECT_EQ(jump.rate(1, false), 4);
    EXPECT_DOUBLE_EQ(jump.sourceTime(2), 5);

    // Out-of-range points map exactly as their normalised form.
    const Clip wild = makeClip(4, 1, QList<SpeedPoint> {{1.4, 30}, {-0.2, 0.01}});
    const Clip tame = makeClip(4, 1, QList<SpeedPoint> {{0, 0.05}, {1, 20}});
    for (double t : {0.5, 2.0, 3.9})
        EXPECT_DOUBLE_EQ(wild.sourceTime(t), tame.sourceTime(t));
}

// The arguments are local times. The slice starts at 10 + 2, its in point moves on by the source
// already played, and a key at 3 moves to 1. The id stays the same, so two slices of one clip
// share it.
TEST(Clip, SliceOfARampedClipPlaysTheSamePart)
{
    Clip c = makeClip(8, 1.5, SpeedRamps::presets()[0].points);
    c.inPoint = 1;
    c.transform.x.setKey(3, 7);
    const Clip s = c.slice(2, 6);
    EXPECT_EQ(s.id, c.id);
    EXPECT_DOUBLE_EQ(s.start, 12);
    EXPECT_DOUBLE_EQ(s.duration, 4);
    EXPECT_DOUBLE_EQ(s.inPoint, 1 + c.sourceTime(2));
    EXPECT_EQ(s.transform.x.keys[0].t, 1);
    // The slice's ramp must follow the original curve between the cuts. Stretching the full ramp
    // over the shorter clip would fail here.
    for (double t = 0; t <= 4; t += 0.25)
        EXPECT_NEAR(s.sourceTime(t), c.sourceTime(2 + t) - c.sourceTime(2), 1e-9) << t;

    // An empty slice gets a tiny positive duration and not 0.
    EXPECT_DOUBLE_EQ(c.slice(3, 3).duration, 1e-6);
    const Clip head = c.slice(0, 4);
    EXPECT_EQ(head.transform.x.keys[0].t, 3); // a slice from 0 keeps its keys
}

// The clip's present duration does not matter, only the mean of its rate. This preset averages
// 1.42, so 14.2 s of footage lasts 10 s, or 5 s when the clip's speed of 2 multiplies the ramp.
TEST(Clip, DurationForFootageFollowsTheRampShape)
{
    const QList<SpeedPoint> flashIn = SpeedRamps::presets()[4].points;
    EXPECT_NEAR(makeClip(3, 1, flashIn).durationFor(14.2), 10, 1e-9);
    EXPECT_NEAR(makeClip(7, 2, flashIn).durationFor(14.2), 5, 1e-9);
}

// Small values keep up to two decimals without trailing zeros, while 12.7 is rounded to 13.
// Trimming must not eat the zeros of whole numbers: 100 stays 100.
TEST(Clip, FmtWritesMultipliersForLabels)
{
    const std::pair<double, const char*> cases[] = {{2, "2"}, {1.5, "1.5"}, {0.25, "0.25"}, {0.05, "0.05"},
        {12.7, "13"}, {9.99, "9.99"}, {0.1, "0.1"}, {100, "100"}, {10, "10"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(Clip::fmt(x), QString::fromUtf8(text)) << x;
}

TEST(Clip, SpeedBadgeTakesTheFirstRuleThatApplies)
{
    // The second character asks for the text form of the triangle, so that it is not drawn as an
    // emoji.
    const QString mark = QStringLiteral("\u25C0\uFE0E");
    // Holds a speed of 0.25, unlike the clip's 0.5 in the smooth case. The badge there shows which
    // of the two is used.
    const MediaRef before {std::nullopt, 0, 0.25, std::nullopt};
    const QList<SpeedPoint> ramp {{0, 1}, {1, 2}};
    struct Case {
        const char* what;
        double speed;
        std::optional<QList<SpeedPoint>> ramp;
        bool reversed;
        bool smoothed;
        std::optional<QString> badge;
    };
    // Smoothing comes first, then a ramp, then reversal and constant speed. A ramp hides the
    // clip's own multiplier: speed 3 with a reversed ramp shows no 3.
    const Case cases[] = {
        {"normal speed has none", 1, std::nullopt, false, false, std::nullopt},
        {"within 1e-9 of 1 is normal", 1 + 1e-10, std::nullopt, false, false, std::nullopt},
        {"a one-point ramp is no ramp", 1, QList<SpeedPoint> {{0, 3}}, false, false, std::nullopt},
        {"constant speed", 2, std::nullopt, false, false, QStringLiteral("2\u00D7")},
        {"reversed at normal speed", 1, std::nullopt, true, false, mark + QStringLiteral(" reversed")},
        {"reversed at half speed", 0.5, std::nullopt, true, false, QStringLiteral("0.5\u00D7 ") + mark},
        {"ramp", 1, ramp, false, false, QStringLiteral("ramp")},
        {"reversed ramp", 3, ramp, true, false, QStringLiteral("ramp ") + mark},
        {"smooth wins over ramp and reversal", 0.5, ramp, true, true, QStringLiteral("0.25\u00D7 smooth")},
    };
    for (const Case& c : cases) {
        Clip clip = makeClip(4, c.speed, c.ramp);
        if (c.reversed)
            clip.reversedFrom = MediaRef {};
        if (c.smoothed)
            clip.smoothFrom = before;
        EXPECT_EQ(clip.speedBadge(), c.badge) << c.what;
    }
}

TEST(SpeedRamps, NormalizedClampsSortsAndPads)
{
    using P = QList<SpeedPoint>;
    // Positions are limited to 0 to 1 and speeds to 0.05 to 20, and missing ends repeat the
    // nearest speed. Points at the same position keep their order, or the jump at 0.3 would run
    // backwards. NaN must be replaced, as it would break both sorting and comparison.
    const std::pair<P, P> cases[] = {
        {P {}, P {{0, 1}, {1, 1}}},
        {P {{1.4, 30}, {-0.2, 0.01}}, P {{0, 0.05}, {1, 20}}},
        {P {{0.5, 2}}, P {{0, 2}, {0.5, 2}, {1, 2}}},
        {P {{0.3, 1}, {0.3, 4}}, P {{0, 1}, {0.3, 1}, {0.3, 4}, {1, 4}}},
        {P {{std::nan(""), std::nan("")}}, P {{0, 0.05}, {1, 0.05}}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SpeedRamps::normalized(in), out);
    // Presets are already in normal form, so normalising one does not cost it its name, which is
    // matched exactly.
    for (const auto& preset : SpeedRamps::presets())
        EXPECT_EQ(SpeedRamps::normalized(preset.points), preset.points) << preset.id.toStdString();
}

TEST(SpeedRamps, NameMatchesPresetsExactly)
{
    QList<SpeedPoint> flashIn = SpeedRamps::presets()[4].points;
    EXPECT_EQ(SpeedRamps::name(flashIn), QStringLiteral("Flash In"));
    // The comparison has no tolerance, so even a change of 1e-12 makes the ramp a custom one.
    flashIn[1].s += 1e-12;
    EXPECT_EQ(SpeedRamps::name(flashIn), QStringLiteral("Custom ramp"));
    // An empty ramp is still a ramp and gets the custom name. Only the absence of one gives no
    // name.
    EXPECT_EQ(SpeedRamps::name(QList<SpeedPoint> {}), QStringLiteral("Custom ramp"));
    EXPECT_FALSE(SpeedRamps::name(std::nullopt).has_value());
}

} // namespace
} // namespace tx
