// What a processor makes of a stored value that is not a number, an infinity or a huge number: the
// value is held to its parameter's range (or is the default, for a value that is not a number), so
// the sound stays finite and audible whatever a project holds.
#include "audio/audio_fx_values.h"
#include "audio/audio_processors.h"
#include "audio/hv_processor.h"
#include "audio/test_rate.h"
#include "audio_buffers.h"
#include "test_catalog.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tx {
namespace {

using test::AudioBuffers;
using test::rms;
using test::sr;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Hostile {
    const char* name;
    double value;
};
constexpr Hostile hostileValues[] {
    {"NaN", nan}, {"+inf", inf}, {"-inf", -inf}, {"1e30", 1e30}, {"-1e30", -1e30}};

TEST(ProcessorParameters, EveryKindKeepsA440HzToneFiniteAndAudibleWhateverOneValueHolds)
{
    for (AudioFXKind kind : allAudioFXKinds())
        for (const ParamDescriptor& param : effectDefs(kind))
            for (const Hostile& h : hostileValues) {
                SCOPED_TRACE(rawValue(kind).toStdString() + " " + param.key + " = " + h.name);
                AudioFX fx = makeAudioFX(kind);
                fx.params[QString::fromStdString(param.key)] = h.value;
                auto processor = AudioProcessors::make(fx, sr, 2, nullptr);
                AudioBuffers x(2, int(sr / 2));
                x.sine(440, 0.5, sr);
                for (int o = 0; o < x.frames(); o += 512) {
                    float* ptrs[2] = {x[0].data() + o, x[1].data() + o};
                    processor->process(ptrs, 2, std::min(512, x.frames() - o));
                }
                float peak = 0;
                bool finite = true;
                for (int c = 0; c < 2; ++c)
                    for (float s : x[c]) {
                        finite = finite && std::isfinite(s);
                        peak = std::max(peak, std::abs(s));
                    }
                EXPECT_TRUE(finite);
                if (!finite)
                    continue;
                // +24 dB of make-up on a half-scale tone is the loudest a setting in range can go.
                EXPECT_LT(peak, 16.0f);
                for (int c = 0; c < 2; ++c)
                    EXPECT_GT(rms(x[c], x[c].size() / 2, x[c].size()), 1e-3) << "channel " << c;
            }
}

TEST(ProcessorParameters, ClampedValueHoldsToTheRangeAndReplacesNonNumbersWithTheDefault)
{
    const AudioCatalog& catalog = *test::testCatalog();
    struct Case {
        AudioFX fx;
        const char* key;
        double stored;
        double expected;
    };
    const AudioFX comp = makeAudioFX(AudioFXKind::compressor); // ratio 1 … 20, default 3
    const AudioFX rec = makeHarmonvaleFX(test::testSpec("TREC")); // gain −24 … 24, 0
    AudioFX missing = makeAudioFX(AudioFXKind::harmonvale);
    missing.harmonvale = QStringLiteral("ZZZZ");
    const Case cases[] {
        {comp, "ratio", 4.5, 4.5},
        {comp, "ratio", nan, 3},
        {comp, "ratio", inf, 20},
        {comp, "ratio", -inf, 1},
        {comp, "ratio", 1e30, 20},
        {comp, "ratio", 0, 1},
        {comp, "nothing", 7, 7}, // no descriptor: as stored …
        {comp, "nothing", nan, 0}, // … when finite
        {comp, "nothing", -inf, 0},
        {rec, "gain", nan, 0},
        {rec, "gain", -1e30, -24},
        {rec, "gain", 12, 12},
        {missing, "x", 2, 2},
        {missing, "x", inf, 0},
    };
    for (const Case& c : cases) {
        AudioFX fx = c.fx;
        fx.params[c.key] = c.stored;
        EXPECT_EQ(clampedValue(fx, c.key, catalog), c.expected)
            << rawValue(fx.kind).toStdString() << " " << c.key << " = " << c.stored;
        if (fx.kind != AudioFXKind::harmonvale) { // a built-in kind reads the same without a catalogue
            EXPECT_EQ(clampedValue(fx, c.key), c.expected) << c.key << " = " << c.stored;
        }
    }
    AudioFX unset = comp;
    unset.params.remove("ratio");
    EXPECT_EQ(clampedValue(unset, "ratio", catalog), 3);
}

} // namespace
} // namespace tx
