// One PocketSphinx decoder of the speech program: loads an acoustic model, a language model and a
// dictionary, then recognises utterances one after another, each fed in pieces of 16 kHz samples.
// Token times are seconds from the start of their own utterance. Single-threaded.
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
    // Feeds sound to the current utterance, starting one when none is open.
    bool feed(const std::int16_t* samples, std::size_t count);
    // Ends the current utterance (an empty one when none is open) and gives its tokens in order.
    std::vector<Token> finish();

private:
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* ps_ = nullptr;
    bool open_ = false;
};

} // namespace tx
