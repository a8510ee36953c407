// The repair processors measured against what they promise: noise reduction keeps the level of
// what is not noise, the de-esser turns down only its band and by the asked amount, hum removal
// reaches deep into every harmonic at the common sample rates.
#include "audio/audio_fx_values.h"
#include "audio/de_esser_processor.h"
#include "audio/denoise_processor.h"
#include "audio/hum_processor.h"
#include "audio_buffers.h"
#include "kernels/signal_harness.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

using test::AudioBuffers;
using test::processInBlocks;
using test::rms;
using test::toDB;
using test::toneAmplitude;

double dbfs(double dB)
{
    return std::pow(10.0, dB / 20);
}

void addSine(std::vector<float>& x, double hz, double amplitude, double sr, std::size_t from = 0)
{
    for (std::size_t i = from; i < x.size(); ++i)
        x[i] += float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / sr));
}

// Noise reduction -----------------------------------------------------------------------------

struct DenoiseCase {
    const char* name;
    QMap<QString, double> params;
    double minNoiseDropDB;
};

void PrintTo(const DenoiseCase& c, std::ostream* os)
{
    *os << c.name;
}

class DenoiseLevel : public ::testing::TestWithParam<DenoiseCase> { };

TEST_P(DenoiseLevel, ToneOverLearntNoiseKeepsItsLevelWhileTheNoiseDrops)
{
    constexpr double sr = 48000;
    constexpr int latency = DenoiseProcessor::n;
    const int second = int(sr);
    // Two seconds of steady hiss (about −45 dBFS RMS), then a −12 dBFS 1 kHz tone over it.
    AudioBuffers x(2, 4 * second + 2 * latency);
    for (int c = 0; c < 2; ++c) {
        Noise n;
        n.s = 1234u + unsigned(c);
        for (float& s : x[c])
            s = 0.01f * n.next();
        addSine(x[c], 1000, dbfs(-12), sr, std::size_t(2 * second));
    }
    const auto original = x.data;
    DenoiseProcessor dn(sr, 2);
    processInBlocks(dn, x, makeAudioFX(AudioFXKind::denoise, GetParam().params));

    for (int c = 0; c < 2; ++c) {
        const auto& in = original[std::size_t(c)];
        const auto& out = x[c];
        const double noiseIn = rms(in, std::size_t(second), std::size_t(2 * second));
        const double noiseOut = rms(out, std::size_t(second + latency), std::size_t(2 * second + latency));
        EXPECT_LT(toDB(noiseOut / noiseIn), -GetParam().minNoiseDropDB) << c;
        const double toneOut = toneAmplitude(out, 1000, sr, 3 * second + latency, second);
        EXPECT_NEAR(toDB(toneOut), -12, 0.5) << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, DenoiseLevel,
    ::testing::Values(DenoiseCase {"defaults", {}, 9},
        DenoiseCase {"lightHiss", {{"amount", 10}, {"sensitivity", 1.3}}, 5},
        DenoiseCase {"heavyNoise", {{"amount", 30}, {"sensitivity", 2.6}, {"smooth", 0.75}}, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// De-esser ------------------------------------------------------------------------------------

// The steady level change in dB of each tone in `tones` when they are played together through the
// de-esser, measured over the second half of a second.
std::vector<double> deEsserChangeDB(
    const AudioFX& fx, const std::vector<std::pair<double, double>>& tones, double sr = 48000)
{
    const int frames = int(sr);
    AudioBuffers x(2, frames);
    for (int c = 0; c < 2; ++c)
        for (const auto& [hz, dB] : tones)
            addSine(x[c], hz, dbfs(dB), sr);
    DeEsserProcessor de(sr, 2);
    processInBlocks(de, x, fx);
    std::vector<double> change;
    for (const auto& [hz, dB] : tones)
        change.push_back(toDB(toneAmplitude(x[0], hz, sr, frames / 2, frames / 2)) - dB);
    return change;
}

TEST(DeEsserBand, LoudSibilanceDropsByTheAskedAmount)
{
    for (const double amount : {6.0, 10.0})
        for (const double hz : {6000.0, 7000.0, 8000.0, 9000.0, 10000.0}) {
            // −6 dBFS lies far enough over the −24 dB threshold for the law to ask for all of it.
            const AudioFX fx = makeAudioFX(AudioFXKind::deesser, {{"amount", amount}});
            EXPECT_NEAR(deEsserChangeDB(fx, {{hz, -6}})[0], -amount, 1.5) << hz << " Hz, " << amount << " dB";
        }
}

TEST(DeEsserBand, TheVoiceBelowTheBandKeepsItsLevelWhileTheBandIsReduced)
{
    for (const double sr : {44100.0, 48000.0, 96000.0}) {
        const auto change = deEsserChangeDB(makeAudioFX(AudioFXKind::deesser), {{1000, -12}, {8000, -6}}, sr);
        EXPECT_NEAR(change[0], 0, 0.2) << sr;
        EXPECT_NEAR(change[1], -10, 1.5) << sr;
    }
}

TEST(DeEsserBand, BelowTheThresholdEveryFrequencyKeepsItsLevel)
{
    const AudioFX fx = makeAudioFX(AudioFXKind::deesser, {{"threshold", -10}});
    for (const double hz : {200.0, 1000.0, 3250.0, 6500.0, 9000.0, 15000.0})
        EXPECT_NEAR(deEsserChangeDB(fx, {{hz, -20}})[0], 0, 0.05) << hz;
}

// Hum removal ---------------------------------------------------------------------------------

struct HumCase {
    double sr, mains, q;
};

void PrintTo(const HumCase& c, std::ostream* os)
{
    *os << c.mains << " Hz mains at " << c.sr << " Hz, q " << c.q;
}

class HumDepth : public ::testing::TestWithParam<HumCase> {
protected:
    // The steady change in dB of a tone: four seconds through the notches (the narrowest of them
    // rings for about a second), the last one measured.
    double changeDB(double hz) const
    {
        const HumCase& c = GetParam();
        const int second = int(c.sr);
        AudioBuffers x(1, 4 * second);
        addSine(x[0], hz, 0.5, c.sr);
        HumProcessor hum(c.sr, 1);
        processInBlocks(
            hum, x, makeAudioFX(AudioFXKind::hum, {{"freq", c.mains}, {"harmonics", 8}, {"q", c.q}}));
        return toDB(toneAmplitude(x[0], hz, c.sr, 3 * second, second) / 0.5);
    }
};

TEST_P(HumDepth, EveryHarmonicIsDeepAndThePassbandFlat)
{
    const HumCase& c = GetParam();
    for (int k = 1; k <= 8; ++k)
        EXPECT_LT(changeDB(k * c.mains), -30) << "harmonic " << k;
    for (const double hz : {1.5 * c.mains, 1000.0, 10000.0})
        EXPECT_NEAR(changeDB(hz), 0, 0.5) << hz;
}

INSTANTIATE_TEST_SUITE_P(Rates, HumDepth,
    ::testing::Values(HumCase {44100, 50, 30}, HumCase {44100, 60, 30}, HumCase {48000, 50, 30},
        HumCase {48000, 60, 30}, HumCase {96000, 50, 30}, HumCase {96000, 60, 30}, HumCase {96000, 50, 80}),
    [](const auto& info) {
        const HumCase& c = info.param;
        return "at" + std::to_string(int(c.sr)) + "_" + std::to_string(int(c.mains)) + "Hz_q"
            + std::to_string(int(c.q));
    });

} // namespace
} // namespace tx
