// Exact output of the tuning and spectral kernels on one fixed stereo phrase, as a 64-bit hash of
// the samples' bits. The measuring tests elsewhere allow a tolerance; these catch any change at
// all (an operation reordered, a frame sized differently, state kept across a new preparation),
// so that code moved between files is known to sound exactly as before. When a kernel is meant to
// sound different, its figure here is recorded again. The figures are an x86-64 build's, with the
// C library's maths functions.
#include "audio/kernels/cobbel_tune_kernel.h"
#include "audio/kernels/formant_kernel.h"
#include "audio/kernels/noise_reduction_kernel.h"
#include "audio/kernels/pitch_pro_kernel.h"
#include "audio/kernels/resonance_tamer_kernel.h"
#include "audio/kernels/vocal_isolator_kernel.h"
#include "audio/kernels/voice_morph_kernel.h"
#include "kernel_harness.h"
#include "signal_harness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace tx {
namespace {

// A sung phrase at rate sr: 452 Hz held, a jump to 331 Hz, a breath of noise, 452 Hz again. The
// right channel is quieter and carries a third harmonic, so the two channels' paths differ.
struct Phrase {
    std::vector<float> left, right;
};

Phrase pinPhrase(double sr)
{
    Phrase p;
    auto append = [&](const std::vector<float>& l, const std::vector<float>& r) {
        p.left.insert(p.left.end(), l.begin(), l.end());
        p.right.insert(p.right.end(), r.begin(), r.end());
    };
    for (const auto& [hz, seconds] : {std::pair {452.0, 0.25}, {331.0, 0.15}, {0.0, 0.08}, {452.0, 0.12}}) {
        const int n = int(sr * seconds);
        if (hz == 0) {
            append(test::whiteNoise(n, 7, 0.05f), test::whiteNoise(n, 8, 0.05f));
            continue;
        }
        std::vector<float> l = test::sine(hz, sr, n, 0.5), r = test::sine(hz, sr, n, 0.3);
        const std::vector<float> third = test::sine(3 * hz, sr, n, 0.1);
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] += third[i];
        append(l, r);
    }
    return p;
}

// FNV-1a over the bit patterns of both channels.
std::uint64_t hashOf(const Phrase& p, std::uint64_t h = 14695981039346656037ull)
{
    for (const std::vector<float>* x : {&p.left, &p.right}) {
        for (float v : *x) {
            h ^= std::bit_cast<std::uint32_t>(v);
            h *= 1099511628211ull;
        }
    }
    return h;
}

struct PinCase {
    std::string name;
    std::function<FXSpec()> def;
    double sr;
    QMap<QString, float> values;
    // Prepared again at this rate after the first pass and run once more, when not 0.
    double secondRate;
    std::uint64_t expected;
};

void PrintTo(const PinCase& c, std::ostream* os)
{
    *os << c.name;
}

class KernelOutputPin : public testing::TestWithParam<PinCase> { };

TEST_P(KernelOutputPin, MatchesTheRecordedSamples)
{
    const PinCase& c = GetParam();
    auto k = test::makeKernel(c.def(), c.sr, c.values);
    Phrase p = pinPhrase(c.sr);
    test::processStereo(*k, p.left, p.right);
    std::uint64_t h = hashOf(p);
    if (c.secondRate > 0) {
        k->prepare(c.secondRate, 4096);
        Phrase again = pinPhrase(c.secondRate);
        test::processStereo(*k, again.left, again.right, 300);
        h = hashOf(again, h);
    }
    EXPECT_EQ(h, c.expected) << std::hex << "0x" << h << "ull";
}

QMap<QString, float> cobbelPreset(const char* name, float mix)
{
    QMap<QString, float> v = test::presetValues(CobbelTuneKernel::effectDef(), QString::fromLatin1(name));
    v[QStringLiteral("mix")] = mix;
    return v;
}

QMap<QString, float> pitchProPreset(const char* name, float mix)
{
    QMap<QString, float> v = test::presetValues(PitchProKernel::effectDef(), QString::fromLatin1(name));
    v[QStringLiteral("mix")] = mix;
    return v;
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelOutputPin,
    testing::Values(
        PinCase {"CobbelDefaults", CobbelTuneKernel::effectDef, 48000, {}, 0, 0x2de91cda1db036ecull},
        PinCase {"CobbelNaturalPopHalfWet", CobbelTuneKernel::effectDef, 48000,
            cobbelPreset("Natural Pop", 60), 0, 0xd4a44c5b5371fcb5ull},
        PinCase {"CobbelHardTuneAt44k", CobbelTuneKernel::effectDef, 44100,
            cobbelPreset("Hard Tune (Robot)", 100), 0, 0x99bcd5e641908322ull},
        PinCase {"PitchProVibrato", PitchProKernel::effectDef, 48000,
            pitchProPreset("Pop Lead + Vibrato", 100), 0, 0xdf18ed0b1776d610ull},
        PinCase {"PitchProMonotoneHalfWet", PitchProKernel::effectDef, 48000,
            pitchProPreset("Monotone Robot", 55), 0, 0x4b6a030d026c8cbfull},
        PinCase {"PitchProOctaveDownAt44k", PitchProKernel::effectDef, 44100,
            pitchProPreset("Octave Down", 100), 0, 0xd3e183eb5ccf3ec7ull},
        PinCase {"FormantAt96kThen48k", FormantKernel::effectDef, 96000, {{"shift", -3}}, 48000,
            0x83629b97f898c10cull},
        PinCase {"VoiceMorphAt96kThen48k", VoiceMorphKernel::effectDef, 96000, {{"pitch", -2}, {"fmt", 4}},
            48000, 0x3e1e39ee8acf9228ull},
        PinCase {"NoiseReductionAt96kThen48k", NoiseReductionKernel::effectDef, 96000, {}, 48000,
            0xd795eab4fc51cfceull},
        PinCase {"VocalIsolatorAt96kThen48k", VocalIsolatorKernel::effectDef, 96000, {}, 48000,
            0x5c9e66f00a275daeull},
        PinCase {"ResonanceTamerAt96kThen48k", ResonanceTamerKernel::effectDef, 96000, {}, 48000,
            0x85cb363f6f51f307ull}),
    [](const testing::TestParamInfo<PinCase>& info) { return info.param.name; });

} // namespace
} // namespace tx
