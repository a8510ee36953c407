// What the editor and its speech recognition program ("tavrix-speech", run as a child process)
// say to each other over the child's standard input and output.
//
// The editor sends binary messages, each a kind byte and a 32-bit little-endian count: 'S' with
// that many 16-bit little-endian samples of 16 kHz mono sound (an utterance goes on across 'S'
// messages), and 'E' with a count of 0, which ends the utterance. The child answers in lines of
// text: "loading <file>" before it loads each file of its model (so that a crash while loading
// names the file), "ready" once its model is loaded; for every 'E' one "word <start> <end> <token>"
// per recognised token (seconds from the start of that utterance, C-locale decimals) and then
// "end"; "error <text>" when it cannot go on. Anything else, a line longer than `maxLine` or a
// count above `maxSamples` ends the conversation.
//
// No Qt here: the child program compiles this file too; it links only PocketSphinx and loads the
// speech runtime itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tx::SpeechProtocol {

inline constexpr int sampleRate = 16000;
inline constexpr char soundKind = 'S';
inline constexpr char endKind = 'E';
inline constexpr std::size_t headerSize = 5;
// Samples in one 'S' message: two seconds.
inline constexpr std::uint32_t maxSamples = 2 * sampleRate;
// Bytes in one answer line, without its line feed.
inline constexpr std::size_t maxLine = 512;
// Bytes in one recognised token.
inline constexpr std::size_t maxToken = 128;
// Latest time an answer may name, in seconds: far beyond any utterance the editor sends.
inline constexpr double latestTime = 24 * 3600;

inline constexpr std::string_view readyLine = "ready";
inline constexpr std::string_view endLine = "end";

struct Header {
    char kind = 0;
    std::uint32_t count = 0;
};

std::array<char, headerSize> header(char kind, std::uint32_t count);
// The header in these bytes; none for an unknown kind or a count out of bounds.
std::optional<Header> readHeader(const std::array<char, headerSize>& bytes);

// "word <start> <end> <token>"; the token is cut to `maxToken` bytes.
std::string wordLine(double start, double end, std::string_view token);
// "error <text>", cut to `maxLine` bytes.
std::string errorLine(std::string_view text);
// "loading <file>": a file name of printable bytes without blanks.
std::string loadingLine(std::string_view file);

struct Reply {
    enum class Kind { loading, ready, word, end, error, invalid };
    Kind kind = Kind::invalid;
    double start = 0; // seconds, word only
    double end = 0;
    std::string text; // the token, the file being loaded, or the error's text
};

// One answer line without its line feed. A word needs finite times with 0 <= start <= end <=
// `latestTime` and a token of printable bytes without blanks, as does the file being loaded;
// anything else is invalid.
Reply parse(std::string_view line);

} // namespace tx::SpeechProtocol
