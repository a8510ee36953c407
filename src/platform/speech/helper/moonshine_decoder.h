// The English recogniser of the speech program: Moonshine base on ONNX Runtime, through
// sherpa-onnx's C API, all loaded at run time from one folder (the "speech runtime": the two
// libraries, the encoder, the merged decoder and the token table that scripts/install-deps
// makes). Before anything is loaded every file is checked: a missing file, a model of another size
// than the one Tavrix is built for, a token table that is not one, a library that does not load or
// is of another release each give one sentence naming what is wrong and the install command.
//
// An utterance is fed in pieces like the PocketSphinx decoder's; at its end it is cut into
// utterances of its own at the pauses (Utterances::cut, which keeps only speech), each is decoded
// whole, and its words are spread over its sound. Token times are seconds from the start of the
// fed utterance. Single-threaded; the model's own work runs on `threads` threads.
#pragma once

#include "helper/sphinx_decoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tx {

class MoonshineDecoder {
public:
    using Token = SphinxDecoder::Token;

    // The files of the speech runtime, and the byte sizes of the models it is built for.
    static constexpr const char* encoderFile = "encoder_model.onnx";
    static constexpr const char* decoderFile = "decoder_model_merged.onnx";
    static constexpr const char* tokensFile = "tokens.txt";
    static constexpr std::int64_t encoderSize = 20513063;
    static constexpr std::int64_t decoderSize = 42498870;
    static constexpr int tokenCount = 32000;

    MoonshineDecoder() = default;
    ~MoonshineDecoder();
    MoonshineDecoder(const MoonshineDecoder&) = delete;
    MoonshineDecoder& operator=(const MoonshineDecoder&) = delete;

    // False, with the sentence for the user in *why, when the runtime in `folder` cannot be used.
    // A model that passes the checks and still cannot be read makes the library end the process.
    bool load(const std::string& folder, int threads, std::string* why);
    bool feed(const std::int16_t* samples, std::size_t count);
    std::vector<Token> finish();
    // The text of one utterance of 16 kHz sound: blanks between words, no control characters.
    std::string recognise(const std::int16_t* samples, std::size_t count);

    // The same bound as the PocketSphinx decoder's.
    static constexpr std::size_t longestUtterance = SphinxDecoder::longestUtterance;

private:
    struct Api;
    Api* api_ = nullptr;
    void* library_ = nullptr;
    const void* recognizer_ = nullptr;
    std::vector<std::int16_t> utterance_;
};

// The sentence of a runtime that is missing or damaged: names what, where, and the install command.
std::string runtimeProblem(const std::string& what, const std::string& folder);

} // namespace tx
