// An export whose audio lane turns into numbers that are not finite fails with a message that says
// so, instead of finishing with silence where the lane's sound was: the tap silences the buffer,
// reports it, and the export session reads the report from its mix.
#include "audio/audio_taps.h"
#include "audio/tap_context.h"
#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "support/test_support.h"
#include "wav_header.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace tx {
namespace {

constexpr int rate = 48000;

// One second of a 440 Hz tone as 32-bit float stereo, with one sample that is not a number
// where asked.
QString writeTone(const QString& path, bool withNaN)
{
    QByteArray samples;
    for (int i = 0; i < rate; ++i) {
        float s = float(0.25 * std::sin(2 * std::numbers::pi * 440 * i / rate));
        if (withNaN && i == rate / 2)
            s = std::numeric_limits<float>::quiet_NaN();
        for (int c = 0; c < 2; ++c)
            samples.append(reinterpret_cast<const char*>(&s), sizeof s);
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::wavHeader(2, rate, 32, true, quint32(samples.size())) + samples);
    return path;
}

struct Exported {
    ExportSession::Status status;
    std::optional<MediaError> error;
    bool fileLeft;
};

// Exports the tone as M4A through an export tap on a project whose one audio track is named
// "Voice".
Exported exportTone(bool withNaN)
{
    auto dir = test::makeTempDir();
    auto asset = Asset::make(writeTone(dir->filePath(QStringLiteral("tone.wav")), withNaN));
    EXPECT_TRUE(asset->load());
    auto composition = std::make_shared<Composition>();
    CompositionTrack* lane = composition->addMutableTrack(MediaType::audio);
    EXPECT_TRUE(lane->insertTimeRange(
        {MediaTime::zero(), MediaTime(1, 1)}, asset->tracks(MediaType::audio).at(0), MediaTime::zero()));

    Project project;
    Track track;
    track.kind = TrackKind::audio;
    track.name = QStringLiteral("Voice");
    Clip clip;
    clip.duration = 1;
    track.clips = {clip};
    project.tracks = {track};
    AudioMix mix;
    AudioMixInputParameters parameters(lane->trackID());
    parameters.audioTapProcessor
        = AudioTaps::make(TapContext::make({{clip.id, track.id, 0, 1}}, track.id, project, true, nullptr));
    mix.inputParameters.push_back(parameters);

    auto session = ExportSession::make(composition, ExportSession::Preset::appleM4A);
    EXPECT_TRUE(session);
    const QString out = dir->filePath(QStringLiteral("out.m4a"));
    session->setOutputPath(out);
    session->setOutputFileType(ExportSession::FileType::appleM4A);
    session->setAudioMix(mix);
    session->exportAsynchronously(nullptr);
    session->waitUntilFinished();
    return {session->status(), session->error(), QFile::exists(out)};
}

TEST(ExportGuard, ALaneThatTurnsNonFiniteFailsTheExportWithAClearMessage)
{
    const Exported clean = exportTone(false);
    EXPECT_EQ(clean.status, ExportSession::Status::completed);
    EXPECT_FALSE(clean.error);
    EXPECT_TRUE(clean.fileLeft);

    const Exported bad = exportTone(true);
    EXPECT_EQ(bad.status, ExportSession::Status::failed);
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code, MediaError::processingFailed);
    EXPECT_TRUE(bad.error->message.startsWith(
        QString::fromUtf8("The sound of the track \u201CVoice\u201D turned into invalid numbers")))
        << bad.error->message.toStdString();
    EXPECT_FALSE(bad.fileLeft);
}

} // namespace
} // namespace tx
