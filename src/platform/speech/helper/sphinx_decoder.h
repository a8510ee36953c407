// One PocketSphinx decoder of the speech program: loads an acoustic model, a language model and a
// dictionary, then recognises utterances one after another, each fed in pieces of 16 kHz samples.
// Token times are seconds from the start of their own utterance. Single-threaded.
//
// An utterance is held until it ends and then decoded whole: the models normalise the cepstrum over
// the whole utterance ("-cmn batch"), and fed in pieces the library falls back to a running
// estimate that starts from the model's guess, so the first words after a pause at an utterance's
// start were lost or misheard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct cmd_ln_s;
struct ps_decoder_s;

namespace tx {

class SphinxDecoder {
public:
    struct Token {
        std::string text; // as the decoder names it: "<sil>", "read(2)", "hello"
        double start = 0; // seconds from the start of the utterance
        double end = 0;
    };

    SphinxDecoder() = default;
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    // False when the model cannot be loaded. The library may also end the process or crash on a
    // damaged model, or never return: the editor runs this program for that reason.
    bool load(const std::string& hmm, const std::string& lm, const std::string& dict);
    // Adds sound to the current utterance, starting one when none is open. False once the
    // utterance would pass `longestUtterance`.
    bool feed(const std::int16_t* samples, std::size_t count);
    // Ends the current utterance (an empty one when none is open) and gives its tokens in order.
    std::vector<Token> finish();

    // Samples one utterance may hold: ten minutes, far beyond the editor's pieces of sound.
    static constexpr std::size_t longestUtterance = std::size_t(600) * 16000;

private:
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* ps_ = nullptr;
    std::vector<std::int16_t> utterance_;
};

} // namespace tx
