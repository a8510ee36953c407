// A stretch of sound cut into utterances for a recogniser that decodes one utterance at a time and
// gives no times of its own inside it: the stretches of speech (VoiceActivity) are cut again at
// every pause of `shortestPause` or more, and an utterance longer than `longestUtterance` is cut at
// its quietest moment. Each utterance carries where its sound begins and ends (its first and last
// 10 ms that stand out of the quiet), which place the words recognised in it; the samples handed to
// the recogniser reach a little beyond them. The words of an utterance are spread over its sound by
// their lengths in characters.
//
// Plain C++, no Qt: the speech program (tavrix-speech) runs it. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tx::Utterances {

inline constexpr int sampleRate = 16000;
// A quiet stretch this long inside speech ends an utterance.
inline constexpr double shortestPause = 0.25;
// The longest utterance: the recogniser is at its best on up to about fifteen seconds.
inline constexpr double longestUtterance = 15;
// An utterance that is cut for its length is cut no earlier than this.
inline constexpr double shortestCut = 5;
// Quiet: this many decibels below the loud part of the stretch of speech.
inline constexpr double quietBelow = 30;
// Sound handed to the recogniser before and after the utterance's own sound.
inline constexpr double context = 0.15;

struct Utterance {
    std::size_t first = 0; // the samples to decode: [first, last)
    std::size_t last = 0;
    double start = 0; // seconds where its sound begins
    double end = 0; // and ends

    friend bool operator==(const Utterance&, const Utterance&) = default;
};

struct Word {
    std::string text;
    double start = 0;
    double end = 0;
};

// The utterances of the sound in time order; none where it holds no speech.
std::vector<Utterance> cut(const std::int16_t* samples, std::size_t count);
// The words of a text (split at blanks), spread over [start, end] by their lengths in characters
// (UTF-8 code points).
std::vector<Word> spread(const std::string& text, double start, double end);

} // namespace tx::Utterances
