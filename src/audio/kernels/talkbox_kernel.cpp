/*
 * Imposes the spectrum of the incoming voice on a generated carrier, one band at a time. process()
 * first retunes the filter banks if sharpness or formant moved and sets the oscillator pitches,
 * then for each frame folds the input to mono, makes one carrier sample and scales every carrier
 * band by the envelope of the matching voice band. The oscillator pitches in freqs_ are the link
 * between the two halves: process() writes them and carrierSample() reads them. prepare() has to
 * run first, because the filters depend on the sample rate.
 */
#include "audio/kernels/talkbox_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec TalkboxKernel::effectDef()
{
    FXSpec s = fxRow("tbox", "Talkbox / Vocoder", "Vocal");
    s.summary = QStringLiteral("Robot voices and talkbox leads — the voice shapes a built-in synth");
    // The list order has to match enum Param, since process() reads the values through those
    // enumerators.
    s.params = {
        FXParams::choice("car", "Carrier", carriers(), 0),
        FXParams::choice("key", "Key", KalmoraFX::keys(), 0),
        FXParams::choice("chord", "Chord", chords(), 0),
        FXParams::num("oct", "Octave", 1, 5, 3),
        FXParams::pct("sharp", "Sharpness", 50),
        FXParams::num("fmt", "Formant", -6, 6, 0, "st"),
        FXParams::pct("mix", "Mix", 100),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Robot Voice",
            {{"car", 0}, {"key", 0}, {"chord", 0}, {"oct", 3}, {"sharp", 50}, {"fmt", 0}, {"mix", 100},
                {"out", 0}}),
        fxPreset("Funk Talkbox",
            {{"car", 1}, {"key", 0}, {"chord", 0}, {"oct", 2}, {"sharp", 70}, {"fmt", 0}, {"mix", 100},
                {"out", 0}}),
        fxPreset("Choir Vocoder",
            {{"car", 2}, {"key", 0}, {"chord", 0}, {"oct", 3}, {"sharp", 40}, {"fmt", 0}, {"mix", 100},
                {"out", 0}}),
        fxPreset("Dark Minor Vocoder",
            {{"car", 2}, {"key", 9}, {"chord", 1}, {"oct", 2}, {"sharp", 50}, {"fmt", -2}, {"mix", 100},
                {"out", 0}}),
        fxPreset("Whisper Ghost",
            {{"car", 3}, {"key", 0}, {"chord", 0}, {"oct", 3}, {"sharp", 60}, {"fmt", 2}, {"mix", 80},
                {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<TalkboxKernel>(count); };
    return s;
}

// The position in this list is the stored value, and process() compares it with enum Carrier, so
// both must keep the same order.
const QStringList& TalkboxKernel::carriers()
{
    static const QStringList n {QStringLiteral("Follow Voice (Robot)"), QStringLiteral("Fixed Note"),
        QStringLiteral("Chord"), QStringLiteral("Whisper")};
    return n;
}

const QStringList& TalkboxKernel::chords()
{
    static const QStringList n {QStringLiteral("Major"), QStringLiteral("Minor"), QStringLiteral("Power 5th"),
        QStringLiteral("Octaves")};
    return n;
}

// Sixteen centres in equal ratios of about 1.32: band 0 gives 120 Hz and band 15 gives 8000 Hz.
double TalkboxKernel::bandCentre(int i)
{
    return 120 * std::pow(8000.0 / 120, i / 15.0);
}

void TalkboxKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    tracker_.prepare(sampleRate);
    sib_.set(BQ::Kind::highpass, 6000, 0.7, 0, sampleRate);
    for (Env& band : envs_)
        band.set(3, 35, sampleRate);
    lastQ_ = -1; // the filter bank is rebuilt at the next block
    reset();
}

// Clears signal state only. lastQ_ and lastShift_ stay as they are, so a reset without prepare()
// triggers no rebuild and counts on the filters keeping their tuning.
void TalkboxKernel::reset()
{
    for (auto* bank : {&modF_, &carF_})
        for (BQ& f : *bank)
            f.reset();
    for (Env& band : envs_)
        band.v = 0;
    phases_.fill(0);
    freqs_ = {110, 110, 110};
    tracker_.reset();
    noise_ = Noise {};
    sib_.reset();
    voiceNote_ = 48;
}

void TalkboxKernel::buildBands(float sharpness, float shift)
{
    const double sr = sampleRate();
    const double q = sharpness / 100.0 * 10 + 2; // 2 to 12
    // Twelve semitones double the frequency, so the ±6 range scales by 0.71 to 1.41. Only the
    // carrier bank moves; the voice is still analysed at the unshifted centres, which is what
    // shifts the formants.
    const double x = std::exp2(shift / 12.0);
    for (int i = 0; i < bandCount; ++i) {
        const double fc = bandCentre(i);
        const auto b = std::size_t(i);
        // The cap keeps a raised band below Nyquist: +6 st puts the top band at about 11.3 kHz,
        // which at 22.05 kHz is held at 9922 Hz.
        carCentre_[b] = std::min(fc * x, 0.45 * sr);
        modF_[b].set(BQ::Kind::bandpass, fc, q, 0, sr);
        carF_[b].set(BQ::Kind::bandpass, carCentre_[b], q, 0, sr);
    }
}

// Three band-limited saws (a polynomial correction smooths each wrap), or noise for a whisper.
float TalkboxKernel::carrierSample(int mode)
{
    if (mode == whisper)
        return noise_.next() * 0.8f;
    const double sr = sampleRate();
    float sum = 0;
    for (std::size_t j = 0; j < 3; ++j) {
        const double d = freqs_[j] / sr;
        double ph = phases_[j] + d;
        // One subtraction is enough as long as the oscillator runs below the sample rate.
        if (ph >= 1)
            ph -= 1;
        phases_[j] = ph;
        double s = 2 * ph - 1;
        // Within one step of the wrap the jump is replaced by two parabolas that meet at zero. At
        // ph = 0 the raw value −1 becomes 0, and at ph = d the correction has faded to nothing.
        if (ph < d) {
            const double x = ph / d;
            s -= 2 * x - x * x - 1;
        } else if (ph > 1 - d) {
            const double x = (ph - 1) / d;
            s -= x * x + 2 * x + 1;
        }
        sum += float(s) * (j == 2 ? 0.7f : 1.0f);
    }
    return sum * 0.4f;
}

void TalkboxKernel::process(float* left, float* right, int frames)
{
    if (p(sharp) != lastQ_ || p(fmt) != lastShift_) {
        lastQ_ = p(sharp);
        lastShift_ = p(fmt);
        buildBands(lastQ_, lastShift_);
    }
    const int mode = int(std::round(p(car)));
    const int root = int(std::round(p(oct)) + 1) * 12 + int(std::round(p(key))); // Octave 3, "C": MIDI 48
    const auto midiHz = [](double note) { return 440 * std::exp2((note - 69) / 12); };
    // Follow and whisper modes set no pitch here: the first does so inside the loop, the second
    // uses noise instead of the oscillators.
    if (mode == chordCarrier) {
        const auto& notes = chordNotes[std::size_t(std::clamp(int(std::round(p(chord))), 0, 3))];
        for (std::size_t j = 0; j < 3; ++j)
            freqs_[j] = midiHz(root + notes[j]);
    } else if (mode == fixedNote) {
        const double f0 = midiHz(root);
        freqs_ = {f0, 1.003 * f0, 0.997 * f0}; // a slightly detuned unison
    }
    const float w = p(mix) / 100;
    const float G = dbToGainIn<float>(p(out)) * 6;
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        // The mode is tested first, so the tracker is fed only while following. The pitch changes
        // only on frames where feed() returns true and is held in between.
        if (mode == followVoice && tracker_.feed(m)) {
            // Unvoiced estimates keep the last note; before any voiced one it is MIDI 48.
            if (tracker_.frequency() > 60 && tracker_.confidence() > 0.3f)
                voiceNote_ = std::round(tracker_.midi());
            const double f0 = midiHz(voiceNote_);
            freqs_ = {f0, 1.004 * f0, 0.5 * f0}; // a detuned double and a sub-octave
        }
        const float e = carrierSample(mode);
        float F = 0;
        for (std::size_t b = 0; b < std::size_t(bandCount); ++b) {
            const float level = std::fabs(modF_[b].run(m));
            F += carF_[b].run(e) * envs_[b].run(level);
        }
        // The output gain G applies to the band sum alone; the sibilance is added after it at a
        // fixed 0.35.
        const float y = F * G + 0.35f * sib_.run(m);
        // Both channels receive the same mono y, so at 100 % mix the output has no stereo width.
        left[i] += (y - left[i]) * w;
        right[i] += (y - right[i]) * w;
    }
}

} // namespace tx
