// "Talkbox / Vocoder": a sixteen-band channel vocoder. Band-pass envelopes of the voice (120 Hz to
// 8 kHz, log-spaced) shape the same bands of a built-in carrier: three band-limited saws that follow
// the voice, play a fixed note or a chord, or white noise for a whisper. The voice's own content
// above 6 kHz is added back so consonants stay intelligible.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"
#include "audio/kernels/noise.h"
#include "audio/kernels/pitch_tracker.h"

#include <QStringList>
#include <array>

namespace tx {

class TalkboxKernel : public FXKernel {
public:
    enum Param { car, key, chord, oct, sharp, fmt, mix, out };
    enum Carrier { followVoice = 0, fixedNote = 1, chordCarrier = 2, whisper = 3 };
    static FXSpec effectDef();

    static const QStringList& carriers();
    static const QStringList& chords();
    // Semitones above the root, one row per chord in list order.
    static constexpr std::array<std::array<int, 3>, 4> chordNotes {
        {{0, 4, 7}, {0, 3, 7}, {0, 7, 12}, {0, 12, -12}}};
    static constexpr int bandCount = 16;

    explicit TalkboxKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Frequency in Hz of oscillator j (0 … 2).
    double oscillatorFrequency(int j) const { return freqs_[std::size_t(j)]; }
    // Centre in Hz of analysis band i and of its carrier band.
    static double bandCentre(int i);
    double carrierCentre(int i) const { return carCentre_[std::size_t(i)]; }

private:
    void buildBands(float sharpness, float shift);
    float carrierSample(int mode);

    std::array<BQ, bandCount> modF_ {}, carF_ {};
    std::array<Env, bandCount> envs_ {}; // each band's level, 3 ms attack and 35 ms release
    std::array<double, bandCount> carCentre_ {};
    std::array<double, 3> phases_ {};
    std::array<double, 3> freqs_ {110, 110, 110};
    PitchTracker tracker_;
    Noise noise_;
    BQ sib_; // sibilance high-pass
    float lastQ_ = -1;
    float lastShift_ = -99;
    double voiceNote_ = 48; // followed MIDI note
};

} // namespace tx
