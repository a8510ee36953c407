// The speech runtime (the sherpa-onnx and ONNX Runtime libraries, the Moonshine model and its token
// table that scripts/install-deps puts in one folder) checked before anything of it is loaded: every
// file is there, is a regular file this account can read, is no larger than such a file can be (a
// larger one is refused from its size alone, before a byte of it is read), and has the SHA-256
// digest that install-deps recorded beside it in `digestList` ("<digest>  <name>" lines, as
// sha256sum writes them). A runtime without that list (an older install) is refused too: a file
// damaged in place with its size kept loads and gives other words, or crashes the library.
//
// Reading the model takes a moment, so the digests of the files already read are kept in a cache
// file under each file's size, change times, inode and device: a file that has been written to (or
// touched) since is read again. Each problem becomes one sentence naming the file, the folder and
// what to do.
//
// Plain C++, no Qt: the speech program checks its runtime with it as it loads, the editor before
// it offers English. Any thread; the cache file is replaced whole, so checks in several processes
// at once leave a cache of one of them.
#pragma once

#include "platform/speech/sherpa_onnx_api.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tx::SpeechRuntime {

inline constexpr const char* digestList = "SHA256SUMS";
inline constexpr const char* encoderFile = "encoder_model.onnx";
inline constexpr const char* decoderFile = "decoder_model_merged.onnx";
inline constexpr const char* tokensFile = "tokens.txt";

struct File {
    const char* name;
    std::int64_t largest; // bytes: far above the installed file's size
};
// The files the speech program loads, in the order it loads them.
inline constexpr std::array<File, 5> files = {{
    {SherpaOnnx::runtimeLibrary, 200'000'000},
    {SherpaOnnx::library, 50'000'000},
    {encoderFile, 100'000'000},
    {decoderFile, 200'000'000},
    {tokensFile, 4'000'000},
}};
// The largest digest list: a line for each of a few files.
inline constexpr std::int64_t largestList = 64'000;

// The line that says how to mend a runtime.
inline constexpr const char* fix = "Run scripts/install-deps, then build (or install) Tavrix again.";

struct Problem {
    enum class Kind {
        missing, // no such regular file
        unreadable, // there, but this account cannot read it
        tooLarge, // larger than `File::largest`
        unlisted, // no digest list, or one that does not name the file
        damaged, // a digest other than the listed one
    };
    Kind kind = Kind::damaged;
    std::string file {}; // its name in the runtime folder
    std::string reason {}; // unreadable: the system's reason
    std::int64_t size = 0; // tooLarge: its size in bytes

    friend bool operator==(const Problem&, const Problem&) = default;
};

// The first problem of the runtime in `folder`, checking the files in the order they are loaded;
// none when it is whole. cacheFile: where digests of files already read are kept (empty: none; a
// cache that cannot be read or written only costs the time of reading the files again).
std::optional<Problem> check(const std::string& folder, const std::string& cacheFile = {});

// The sentence the user reads: what is wrong with which file, where, and `fix`.
std::string sentence(const Problem& problem, const std::string& folder);
// The sentence of a runtime whose `what` (a file, quoted, and what is wrong with it) stops it.
std::string incomplete(const std::string& what, const std::string& folder);
// The sentence of a speech program that died while it loaded `file`; the encoder stands for the
// whole model, whose three files the recogniser reads in one step.
std::string crashedLoading(const std::string& file, const std::string& folder);

// The digest of a whole file as sha256sum gives it; none when it cannot be read.
std::optional<std::string> fileDigest(const std::string& path, std::string* reason = nullptr);

} // namespace tx::SpeechRuntime
