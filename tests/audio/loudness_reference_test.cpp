// The loudness measurement against the standard it claims: the published K-weighting filters and
// the readings of an independent meter (the ffmpeg program's ebur128 filter) on generated
// programme at 44.1 and 48 kHz.
#include "audio/loudness.h"
#include "audio/wav_header.h"
#include "audio_buffers.h"
#include "kernels/signal_harness.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace tx {
namespace {

using test::AudioBuffers;

TEST(KWeighting, At48kHzTheFiltersAreThePublishedOnes)
{
    // Pre-filter (the head's high-frequency shelf), then the revised low-frequency B curve; each
    // b0, b1, b2, a1, a2 with a0 = 1.
    const std::array<std::array<double, 5>, 2> published {{
        {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
        {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621},
    }};
    const auto k = Loudness::kWeighting(48000);
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(k[s][i], published[s][i], 1e-12) << s << " " << i;
}

void fillSine(std::vector<float>& x, double hz, double amplitude, double sr, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        x[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / sr));
}

// Pink noise (a sum of first-order lowpasses of white noise, flat within 0.05 dB per octave above
// 10 Hz at 44.1 kHz) scaled to an RMS of `level` dBFS over [from, to).
void fillPink(std::vector<float>& x, double level, std::uint32_t seed, std::size_t from, std::size_t to)
{
    Noise white;
    white.s = seed;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    double power = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double w = white.next();
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        const double p = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
        x[i] = float(p);
        power += p * p;
    }
    const double scale = std::pow(10.0, level / 20) / std::sqrt(power / double(to - from));
    for (std::size_t i = from; i < to; ++i)
        x[i] = float(x[i] * scale);
}

enum class Programme { fullScaleTone, stereoTone, pinkNoise, withGaps };

const char* name(Programme p)
{
    switch (p) {
    case Programme::fullScaleTone:
        return "fullScaleTone";
    case Programme::stereoTone:
        return "stereoTone";
    case Programme::pinkNoise:
        return "pinkNoise";
    case Programme::withGaps:
        return "withGaps";
    }
    return "";
}

void PrintTo(Programme p, std::ostream* os)
{
    *os << name(p);
}

AudioBuffers make(Programme p, double sr)
{
    const auto at = [sr](double seconds) { return std::size_t(seconds * sr); };
    AudioBuffers x(2, int(at(10)));
    const std::size_t end = x[0].size();
    switch (p) {
    case Programme::fullScaleTone: // one channel: −3.01 LUFS by definition
        fillSine(x[0], 997, 1, sr, 0, end);
        break;
    case Programme::stereoTone:
        fillSine(x[0], 1000, 0.1, sr, 0, end);
        fillSine(x[1], 1000, 0.1, sr, 0, end);
        break;
    case Programme::pinkNoise:
        fillPink(x[0], -20, 11, 0, end);
        fillPink(x[1], -20, 29, 0, end);
        break;
    case Programme::withGaps:
        // Speech-like alternation: loud passages, silences the absolute gate drops and a quiet
        // passage the relative gate drops.
        for (int c = 0; c < 2; ++c) {
            fillPink(x[c], -18, 5u + unsigned(c), 0, at(2.2));
            fillSine(x[c], 440, 0.25, sr, at(3.4), at(5.6));
            fillPink(x[c], -45, 7u + unsigned(c), at(6.3), at(8.1));
            fillSine(x[c], 3000, 0.1, sr, at(8.8), end);
        }
        break;
    }
    return x;
}

// The integrated loudness the ffmpeg program reads from a file: its ebur128 filter writes the
// running value into each frame's metadata, and the last one printed is the programme's.
std::optional<double> referenceLUFS(const QString& path)
{
    QByteArray out;
    const int code = test::runProgram(QStringLiteral("ffmpeg"),
        {"-hide_banner", "-nostats", "-loglevel", "error", "-i", path, "-af",
            "ebur128=metadata=1,ametadata=mode=print:key=lavfi.r128.I:file=-", "-f", "null", "-"},
        &out);
    if (code != 0)
        return std::nullopt;
    const QByteArray key = "lavfi.r128.I=";
    const qsizetype at = out.lastIndexOf(key);
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const double v = out.mid(at + key.size()).split('\n').first().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void writeWav(const QString& path, AudioBuffers& x, int rate)
{
    QByteArray bytes = test::wavHeader(2, rate, 32, true, quint32(x.frames() * 8));
    for (int i = 0; i < x.frames(); ++i)
        for (int c = 0; c < 2; ++c)
            bytes.append(reinterpret_cast<const char*>(&x[c][std::size_t(i)]), 4);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class LoudnessReference : public ::testing::TestWithParam<std::tuple<Programme, int>> { };

TEST_P(LoudnessReference, AgreesWithTheIndependentMeter)
{
    const auto [programme, rate] = GetParam();
    AudioBuffers x = make(programme, rate);
    const auto dir = test::makeTempDir();
    const QString path = dir->filePath(QStringLiteral("programme.wav"));
    writeWav(path, x, rate);
    const auto reference = referenceLUFS(path);
    ASSERT_TRUE(reference);
    if (programme == Programme::fullScaleTone) {
        EXPECT_NEAR(*reference, -3.01, 0.05);
    }

    // At the file's own rate, fed in uneven pieces.
    Loudness::Meter meter(rate);
    for (int done = 0, piece = 1000; done < x.frames(); done += piece, piece = piece % 4000 + 777) {
        const int n = std::min(piece, x.frames() - done);
        meter.add(x[0].data() + done, x[1].data() + done, n);
    }
    const auto direct = meter.result();
    ASSERT_TRUE(direct);
    EXPECT_NEAR(direct->lufs, *reference, 0.1) << "at " << rate << " Hz";

    // Through the file, decoded at 48 kHz.
    const auto measured = Loudness::measure(path, 0, 10);
    ASSERT_TRUE(measured);
    EXPECT_NEAR(measured->lufs, *reference, 0.1) << "decoded";
}

INSTANTIATE_TEST_SUITE_P(Programmes, LoudnessReference,
    ::testing::Combine(::testing::Values(Programme::fullScaleTone, Programme::stereoTone,
                           Programme::pinkNoise, Programme::withGaps),
        ::testing::Values(44100, 48000)),
    [](const auto& info) {
        return std::string(name(std::get<0>(info.param))) + "_" + std::to_string(std::get<1>(info.param));
    });

} // namespace
} // namespace tx
