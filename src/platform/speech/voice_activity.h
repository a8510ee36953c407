// Where a 16 kHz mono sound holds speech, so that the recogniser's words are kept only there: a
// click track, held or changing notes, noise and hum give none, speech over them does.
//
// The measure works on the speech band (about 300 Hz to 3.4 kHz) of a short-time spectrum, 32 ms
// frames every 10 ms. Against each band bin's background (a low quantile of that bin over the three
// seconds around it, which takes in steady music, hum and noise) a frame is busy when enough bins
// stand well above their background and change strongly within 60 ms: speech keeps changing its
// sound every few tens of milliseconds, a held note does not, and noise does not stand above its
// own level. Clicks and note changes make a frame or two busy at a time; speech keeps a large share
// of the frames in every half second busy, and only such stretches count as speech. Standing out is
// judged against the loudest of the band at that time, not against full scale, so quiet speech
// (40 dB and more below full scale) is found as loud speech is.
//
// Plain C++ and the DSP library's FFT, no Qt: the speech program (tavrix-speech) runs it on each
// utterance before decoding. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tx::VoiceActivity {

inline constexpr int sampleRate = 16000;
// Seconds a word may lie outside a stretch of speech and still count as inside it: the decoder
// places word edges loosely, and a stretch's edge is found to within a few frames.
inline constexpr double wordMargin = 0.15;

struct Span {
    double start = 0; // seconds into the sound
    double end = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

// The stretches of speech in ascending order, apart by more than the margin.
std::vector<Span> speech(const std::int16_t* samples, std::size_t count);
// Whether [start, end] lies within `wordMargin` of one of the spans.
bool touches(const std::vector<Span>& spans, double start, double end);

} // namespace tx::VoiceActivity
