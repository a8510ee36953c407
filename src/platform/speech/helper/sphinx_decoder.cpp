#include "helper/sphinx_decoder.h"

#include "platform/speech/voice_activity.h"

#include <algorithm>
#include <err.h>
#include <pocketsphinx.h>
#include <utility>

namespace tx {

namespace {

// Below −90 dBFS throughout (the noise of the lowest bit): digital silence, never speech. Quieter
// sound than speech well below full scale, and noise, are left to the voice activity measure.
bool isSilent(const std::vector<std::int16_t>& sound)
{
    double sum = 0;
    for (const std::int16_t v : sound)
        sum += double(v) * double(v);
    return sound.empty() || sum / double(sound.size()) < 32768.0 * 32768.0 * 1e-9;
}

} // namespace

SphinxDecoder::~SphinxDecoder()
{
    if (ps_)
        ps_free(ps_);
    if (config_)
        cmd_ln_free_r(config_);
}

bool SphinxDecoder::load(const std::string& hmm, const std::string& lm, const std::string& dict)
{
    err_set_logfp(nullptr);
    // One pass of the tree search with beams a little narrower than the decoder's defaults: about
    // two fifths of the time of its defaults (the second passes alone double it) for nearly the
    // same words. Every frame is scored: scoring every other one ("-ds 2") with narrower beams
    // still is twice as fast again but gets less than half as many words right.
    //
    // "-remove_silence no": the models' feature settings turn on the front end's voice activity
    // detection, which drops the frames it takes for silence; the segments' frame numbers then no
    // longer match the sound (word times ran seconds past its end). Every frame is kept.
    config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
        dict.c_str(), "-samprate", "16000", "-remove_silence", "no", "-fwdflat", "no", "-bestpath", "no",
        "-maxwpf", "10", "-maxhmmpf", "3000", "-pl_window", "10", "-beam", "1e-48", "-wbeam", "1e-34",
        "-pbeam", "1e-48", nullptr);
    if (!config_)
        return false;
    ps_ = ps_init(config_);
    return ps_ != nullptr;
}

bool SphinxDecoder::feed(const std::int16_t* samples, std::size_t count)
{
    if (!ps_ || count > longestUtterance - utterance_.size())
        return false;
    utterance_.insert(utterance_.end(), samples, samples + count);
    return true;
}

std::vector<SphinxDecoder::Token> SphinxDecoder::finish()
{
    std::vector<Token> tokens;
    if (!ps_)
        return tokens;
    const std::vector<std::int16_t> sound = std::exchange(utterance_, {});
    // Normalised over the whole utterance, sound without any signal becomes words; it holds none.
    if (isSilent(sound))
        return tokens;
    // The decoder finds words in anything: a click track became lines of "can can can". Words are
    // kept only where the sound holds speech, and sound without any is not decoded at all.
    const std::vector<VoiceActivity::Span> speech = VoiceActivity::speech(sound.data(), sound.size());
    if (speech.empty())
        return tokens;
    if (ps_start_utt(ps_) < 0)
        return tokens;
    const bool decoded = ps_process_raw(ps_, sound.data(), sound.size(), FALSE, TRUE) >= 0;
    ps_end_utt(ps_);
    if (!decoded)
        return tokens;
    const double frameRate = double(cmd_ln_int32_r(ps_get_config(ps_), "-frate"));
    const int frames = ps_get_n_frames(ps_);
    // This library numbers the segments' frames on from the previous utterances of the decoder
    // (less a few frames of feature look-ahead), not from this utterance's start. The first segment
    // is the utterance's start marker and begins at its first frame, so frames count from there.
    int origin = -1;
    for (ps_seg_t* seg = ps_seg_iter(ps_); seg; seg = ps_seg_next(seg)) {
        int first = 0, last = 0;
        ps_seg_frames(seg, &first, &last);
        if (origin < 0)
            origin = first;
        first -= origin;
        last -= origin;
        if (first < 0 || first >= frames || last < first)
            continue;
        const char* word = ps_seg_word(seg);
        const double start = first / frameRate, end = (std::min(last, frames - 1) + 1) / frameRate;
        if (VoiceActivity::touches(speech, start, end))
            tokens.push_back({word ? word : "", start, end});
    }
    return tokens;
}

} // namespace tx
