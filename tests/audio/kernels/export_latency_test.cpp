// An export takes the latency of a lane's effects off: a click through latent catalogue effects
// lands in the exported file at the click's place on the timeline, on a clip with a latent chain
// and on a clip beside it without one. The lane goes through the real taps, media layer and
// export session into a PCM movie, which is decoded and searched for the clicks.
#include "audio/audio_fx_values.h"
#include "audio/audio_io.h"
#include "audio/audio_taps.h"
#include "audio/hvfx.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/tap_context.h"
#include "audio/wav_header.h"
#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace tx {
namespace {

constexpr int rate = 48000;
constexpr double clickAt = 0.25; // seconds into the source

// One second of 32-bit float stereo silence with a one-sample click.
QString writeClick(const QString& path)
{
    QByteArray samples;
    for (int i = 0; i < rate; ++i) {
        const float s = i == int(clickAt * rate) ? 0.5f : 0.0f;
        for (int c = 0; c < 2; ++c)
            samples.append(reinterpret_cast<const char*>(&s), sizeof s);
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::wavHeader(2, rate, 32, true, quint32(samples.size())) + samples);
    return path;
}

AudioFX effect(const char* code)
{
    const FXSpec* def = KalmoraFX::catalog()->effectDef(QString::fromLatin1(code));
    EXPECT_TRUE(def) << code;
    return def ? makeHarmonvaleFX(*def) : AudioFX {};
}

// The onset of the click nearest `expected` (seconds): the first frame within 100 ms of it that
// reaches a quarter of the largest magnitude there.
double onset(const AudioIO::Decoded& audio, double expected)
{
    const float* x = audio.channels()[0];
    const auto from = std::max<std::int64_t>(0, std::llround((expected - 0.1) * audio.sampleRate()));
    const auto to
        = std::min<std::int64_t>(audio.frameCount(), std::llround((expected + 0.1) * audio.sampleRate()));
    float top = 0;
    for (auto i = from; i < to; ++i)
        top = std::max(top, std::fabs(x[i]));
    for (auto i = from; i < to; ++i)
        if (top > 0 && std::fabs(x[i]) >= 0.25f * top)
            return double(i) / audio.sampleRate();
    return -1;
}

TEST(ExportLatency, ClicksThroughLatentEffectsLandOnTheirTimelineTime)
{
    const auto effects = std::make_shared<HVFX>(KalmoraFX::catalog());
    ASSERT_TRUE(effects->catalog().effectDef(QStringLiteral("ptch")));
    auto dir = test::makeTempDir();
    auto asset = Asset::make(writeClick(dir->filePath(QStringLiteral("click.wav"))));
    ASSERT_TRUE(asset->load());

    // Two one-second clips of the click file on one lane: the first through the Pitch Corrector
    // (1025 frames late), the second bare; the track adds the Brickwall Maximizer (71) and the
    // Soft Clipper (2).
    auto composition = std::make_shared<Composition>();
    CompositionTrack* lane = composition->addMutableTrack(MediaType::audio);
    const auto tracks = asset->tracks(MediaType::audio);
    ASSERT_FALSE(tracks.empty());
    const AssetTrack& source = tracks.at(0);
    ASSERT_TRUE(lane->insertTimeRange({MediaTime::zero(), MediaTime(1, 1)}, source, MediaTime::zero()));
    ASSERT_TRUE(lane->insertTimeRange({MediaTime::zero(), MediaTime(1, 1)}, source, MediaTime(1, 1)));

    Project project;
    Track track;
    track.kind = TrackKind::audio;
    track.name = QStringLiteral("Voice");
    Clip tuned;
    tuned.start = 0;
    tuned.duration = 1;
    tuned.audioFX = QList<AudioFX> {effect("ptch")};
    Clip bare;
    bare.start = 1;
    bare.duration = 1;
    track.clips = {tuned, bare};
    track.audioFX = QList<AudioFX> {effect("mxmz"), effect("sclp")};
    project.tracks = {track};

    auto context = TapContext::make(
        {{tuned.id, track.id, 0, 1}, {bare.id, track.id, 1, 2}}, track.id, project, true, effects);
    AudioMix mix;
    AudioMixInputParameters parameters(lane->trackID());
    parameters.audioTapProcessor = AudioTaps::make(context);
    mix.inputParameters.push_back(parameters);

    auto session = ExportSession::make(composition, ExportSession::Preset::appleProRes422LPCM);
    ASSERT_TRUE(session);
    const QString out = dir->filePath(QStringLiteral("out.mov"));
    session->setOutputPath(out);
    session->setOutputFileType(ExportSession::FileType::quickTimeMovie);
    session->setAudioMix(mix);
    session->exportAsynchronously(nullptr);
    session->waitUntilFinished();
    ASSERT_EQ(session->status(), ExportSession::Status::completed)
        << (session->error() ? session->error()->message.toStdString() : std::string());
    EXPECT_EQ(context->latency(), 1025 + 71 + 2);

    const auto audio = AudioIO::decode(out, rate);
    ASSERT_TRUE(audio);
    ASSERT_GE(audio->frameCount(), 2 * rate - 1);
    for (const double expected : {clickAt, 1 + clickAt})
        EXPECT_NEAR(onset(*audio, expected), expected, 0.001) << "the click at " << expected << " s";
}

} // namespace
} // namespace tx
