/*
 * Builds one lane renderer per audio track of a composition and sums their output into a stereo
 * pair. Each lane renders in turn into the same scratch buffers, which prepare() sizes, so it has
 * to run before render().
 */
#include "platform/media/audio_mix_renderer.h"

#include <cstring>

namespace tx {

AudioMixRenderer::AudioMixRenderer(const Composition& composition, const std::optional<AudioMix>& mix,
    AudioLaneDecoder::Mode mode, std::optional<TimePitchAlgorithm> defaultAlgorithm)
{
    for (const auto* track : composition.tracks(MediaType::audio)) {
        const AudioMixInputParameters* p = mix ? mix->parametersFor(track->trackID()) : nullptr;
        // Declared outside the if so that p stays valid until the lane has copied the parameters;
        // the caller's mix is left unchanged.
        std::optional<AudioMixInputParameters> withDefault;
        if (defaultAlgorithm && (!p || !p->audioTimePitchAlgorithm)) {
            withDefault = p ? *p : AudioMixInputParameters(track->trackID());
            withDefault->audioTimePitchAlgorithm = defaultAlgorithm;
            p = &*withDefault;
        }
        lanes_.push_back(std::make_shared<AudioLaneRenderer>(*track, p, mode));
    }
}

void AudioMixRenderer::prepare(int maxFrames)
{
    maxFrames_ = maxFrames;
    for (auto& s : scratch_)
        s.assign(std::size_t(maxFrames), 0.0f);
    for (auto& l : lanes_)
        l->prepare(maxFrames);
}

void AudioMixRenderer::seek(double seconds)
{
    for (auto& l : lanes_)
        l->seek(seconds);
}

bool AudioMixRenderer::primed() const
{
    for (const auto& l : lanes_)
        if (!l->primed())
            return false;
    return true;
}

std::optional<MediaError> AudioMixRenderer::error() const
{
    for (const auto& l : lanes_)
        if (auto e = l->error())
            return e;
    return std::nullopt;
}

bool AudioMixRenderer::render(float* left, float* right, int frames, double seconds)
{
    std::memset(left, 0, std::size_t(frames) * sizeof(float));
    std::memset(right, 0, std::size_t(frames) * sizeof(float));
    // A longer buffer would overrun the scratch buffers, so the output stays silent.
    if (frames > maxFrames_)
        return false;
    bool ok = true;
    float* ch[2] = {scratch_[0].data(), scratch_[1].data()};
    for (auto& lane : lanes_) {
        // The lane is rendered before `ok` is tested: the other order would skip the remaining
        // lanes once one was late, losing their sound.
        ok = lane->render(ch, frames, seconds) && ok;
        for (int i = 0; i < frames; ++i) {
            left[i] += ch[0][i];
            right[i] += ch[1][i];
        }
    }
    return ok;
}

} // namespace tx
