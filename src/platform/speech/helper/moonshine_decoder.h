// The English recogniser of the speech program: Moonshine base on ONNX Runtime, through
// sherpa-onnx's C API, all loaded at run time from one folder (the "speech runtime": the two
// libraries, the encoder, the merged decoder and the token table that scripts/install-deps
// makes). Before anything is loaded every file is checked (SpeechRuntime::check: there, readable,
// of a sane size, with the digest install-deps recorded), then the model's sizes and the token
// table's lines: each problem, and a library that does not load or is of another release, gives one
// sentence naming what is wrong and the install command. A crash while a file is loaded (a signal
// or an exception nothing catches) leaves a sentence naming that file before the program ends.
//
// An utterance is fed in pieces like the PocketSphinx decoder's; at its end it is cut into
// utterances of its own at the pauses (Utterances::cut, which keeps only speech), each is decoded
// whole, and its words are spread over its sound. Token times are seconds from the start of the
// fed utterance. Single-threaded; the model's own work runs on `threads` threads.
#pragma once

#include "helper/sphinx_decoder.h"

#include "platform/speech/speech_runtime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace tx {

class MoonshineDecoder {
public:
    using Token = SphinxDecoder::Token;

    // The byte sizes of the models it is built for.
    static constexpr std::int64_t encoderSize = 20513063;
    static constexpr std::int64_t decoderSize = 42498870;
    static constexpr int tokenCount = 32000;

    MoonshineDecoder() = default;
    ~MoonshineDecoder();
    MoonshineDecoder(const MoonshineDecoder&) = delete;
    MoonshineDecoder& operator=(const MoonshineDecoder&) = delete;

    struct LoadOptions {
        int threads = 1; // the model's own threads
        std::string cache; // where the runtime's digests are kept (SpeechRuntime::check); empty: none
        // Called with each file's name before it is loaded; gives the text a crash while loading it
        // leaves on `crashOutput`, with its line feed.
        std::function<std::string(const std::string& file)> loading;
        int crashOutput = STDOUT_FILENO;
    };

    // False, with the sentence for the user in *why, when the runtime in `folder` cannot be used.
    // A file that passes the checks and still crashes the library ends the process, leaving the
    // text of options.loading.
    bool load(const std::string& folder, const LoadOptions& options, std::string* why);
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

} // namespace tx
