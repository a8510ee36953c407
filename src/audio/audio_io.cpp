/*
 * Decodes a file's first audio track into memory in two passes over the reader: one to learn the
 * source rate, one to read everything at the rate chosen from it. Blocks are appended channel by
 * channel until the reader delivers no more, and the result moves into a Decoded. Failures leave
 * as a BrastockError whose text is meant for the user.
 */
#include "audio/audio_io.h"

#include "model/brastock_error.h"
#include "platform/media/asset.h"
#include "platform/media/audio_stream_reader.h"

#include <QFileInfo>
#include <cmath>

namespace tx {

AudioIO::Decoded::Decoded(double sampleRate, std::vector<std::vector<float>> samples)
    : sampleRate_(sampleRate)
    , samples_(std::move(samples))
{
    // The pointers lead into samples_, so they are taken after the move and hold only while those
    // vectors are not resized. The frame count comes from the first channel, as all channels are
    // filled in equal steps.
    for (std::size_t c = 0; c < samples_.size() && c < 2; ++c)
        channels_.push_back(samples_[c].data());
    frames_ = samples_.empty() ? 0 : std::int64_t(samples_[0].size());
}

std::shared_ptr<AudioIO::Decoded> AudioIO::decode(const QString& path, double targetRate)
{
    const QString name = QFileInfo(path).fileName();
    const QString cannotOpen = QStringLiteral("Couldn't open %1. The format may not be supported.").arg(name);
    const QString noAudio = QStringLiteral("%1 contains no audio.").arg(name);
    auto asset = Asset::make(path);
    if (!asset->load())
        throw BrastockError(cannotOpen);
    const auto tracks = asset->tracks(MediaType::audio);
    if (tracks.empty())
        throw BrastockError(cannotOpen);
    // Written as a negation so that a rate that is not a number is refused too.
    if (!(targetRate > 0))
        throw BrastockError(QStringLiteral("Couldn't create a sample-rate converter."));

    MediaError error;
    auto probe = AudioStreamReader::open(path, tracks[0].trackID, 0, 0, &error);
    if (!probe)
        throw BrastockError(cannotOpen);
    const double sourceRate = probe->sourceSampleRate();
    // For a target of 44100, a source at 44100.2 keeps its rate and one at 48000 is converted.
    probe.reset();
    // Within half a hertz the file is returned at its own rate, unconverted.
    const double rate = std::abs(sourceRate - targetRate) < 0.5 ? sourceRate : targetRate;
    auto reader = AudioStreamReader::open(path, tracks[0].trackID, rate, 0, &error);
    if (!reader)
        throw BrastockError(QStringLiteral("Couldn't create a sample-rate converter."));

    constexpr int chunk = 16384;
    const std::size_t count = std::size_t(reader->channels());
    std::vector<std::vector<float>> samples(count);
    std::vector<std::vector<float>> scratch(count, std::vector<float>(chunk));
    std::vector<float*> ptrs;
    for (auto& s : scratch)
        ptrs.push_back(s.data());
    for (;;) {
        const int n = reader->read(ptrs.data(), chunk);
        if (n <= 0)
            break;
        // The last block is usually shorter than the chunk, so just the n frames delivered are
        // copied.
        for (std::size_t c = 0; c < count; ++c)
            samples[c].insert(samples[c].end(), scratch[c].begin(), scratch[c].begin() + n);
    }
    // The channel count is tested first, because without channels there is no samples[0] to look
    // at.
    if (count == 0 || samples[0].empty())
        throw BrastockError(noAudio);
    return std::make_shared<Decoded>(reader->sampleRate(), std::move(samples));
}

} // namespace tx
