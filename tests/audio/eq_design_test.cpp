/*
 * Compares the equaliser's computed response curve with known points and with the sound the
 * processor makes. Both sides start from the same AudioFX: eqStages and eqResponseDB give the
 * expected level, and EQProcessor filters a sine whose peak is measured.
 */
#include "audio/audio_fx_values.h"
#include "audio/eq_design.h"
#include "audio/eq_processor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace tx {

namespace {

// The curve's frequency axis: 161 points from 20 Hz to 20 kHz, logarithmic.
double axis(int i)
{
    // Point 0 is 20 Hz, point 160 is 20000 Hz, and point 80 is 20 times the root of 1000, about
    // 632.46 Hz. That is why a peak at 632.5 Hz must top at index 80.
    return 20 * std::pow(1000.0, i / 160.0);
}

TEST(EQDesign, AFlatEqualiserIsZeroEverywhereAndAPeakTopsAtItsFrequency)
{
    const AudioFX flat = makeAudioFX(AudioFXKind::eq);
    for (int i = 0; i <= 160; ++i)
        EXPECT_EQ(eqResponseDB(eqStages(eqValues(flat)), axis(i), 48000), 0) << i;
    AudioFX peak = flat;
    peak.params[QStringLiteral("g3")] = 6;
    peak.params[QStringLiteral("f3")] = 632.5;
    const EQStages stages = eqStages(eqValues(peak));
    int top = 0;
    for (int i = 0; i <= 160; ++i)
        if (eqResponseDB(stages, axis(i), 48000) > eqResponseDB(stages, axis(top), 48000))
            top = i;
    EXPECT_EQ(top, 80);
    EXPECT_NEAR(eqResponseDB(stages, 632.5, 48000), 6, 1e-6);
}

TEST(EQDesign, TheProcessorSoundsAsTheCurveSays)
{
    AudioFX fx = makeAudioFX(AudioFXKind::eq);
    fx.params[QStringLiteral("g2")] = -9;
    fx.params[QStringLiteral("hp")] = 120;
    fx.params[QStringLiteral("g7")] = 4;
    EQProcessor eq(48000, 1);
    eq.prepare(48000, 4800);
    eq.setParameters(fx);
    const EQStages stages = eqStages(eqValues(fx));
    for (double f : {80.0, 400.0, 1000.0, 9000.0}) {
        // Clears what the previous frequency left in the filters.
        eq.reset();
        std::vector<float> x(48000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = float(0.25 * std::sin(2 * std::numbers::pi * f * double(i) / 48000));
        for (std::size_t at = 0; at < x.size(); at += 4800) {
            float* ch[] = {x.data() + at};
            eq.process(ch, 1, 4800);
        }
        double peak = 0;
        // The first half second is skipped so that the filters' settling does not count as the
        // peak.
        for (std::size_t i = 24000; i < x.size(); ++i)
            peak = std::max(peak, double(std::abs(x[i])));
        EXPECT_NEAR(20 * std::log10(peak / 0.25), eqResponseDB(stages, f, 48000), 0.05) << f << " Hz";
    }
}

} // namespace

} // namespace tx
