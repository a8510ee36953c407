/*
 * Shifts each channel with its own grain shifter, while one pitch tracker listens to the mono sum
 * and sets the same period on both. Breath noise is added to the shifted pair, the warper then
 * processes the two channels together, and the result is mixed with a delayed copy of the input.
 * The delay comes from the shifters and the warper, so prepare() sets these up before it sizes the
 * dry lines.
 */
#include "audio/kernels/voice_morph_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec VoiceMorphKernel::effectDef()
{
    FXSpec s = fxRow("vmor", "Voice Morph", "Cantrelle", true);
    s.summary = QStringLiteral("Change pitch and character separately — deeper, younger, monster, chipmunk");
    s.params = {
        FXParams::num("pitch", "Pitch", -12, 12, 0, "st"),
        FXParams::num("fmt", "Character", -12, 12, 0, "st"),
        FXParams::num("fine", "Fine", -100, 100, 0, "cents"),
        FXParams::pct("breath", "Breathiness", 0),
        FXParams::pct("mix", "Mix", 100),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset(
            "Deep Voice", {{"pitch", -4}, {"fmt", -3}, {"fine", 0}, {"breath", 0}, {"mix", 100}, {"out", 0}}),
        fxPreset(
            "Higher Voice", {{"pitch", 4}, {"fmt", 3}, {"fine", 0}, {"breath", 0}, {"mix", 100}, {"out", 0}}),
        fxPreset(
            "Monster", {{"pitch", -10}, {"fmt", -6}, {"fine", 0}, {"breath", 10}, {"mix", 100}, {"out", 2}}),
        fxPreset(
            "Chipmunk", {{"pitch", 10}, {"fmt", 8}, {"fine", 0}, {"breath", 0}, {"mix", 100}, {"out", -2}}),
        fxPreset("Same Pitch, Bigger Body",
            {{"pitch", 0}, {"fmt", -3}, {"fine", 0}, {"breath", 0}, {"mix", 100}, {"out", 0}}),
        fxPreset("Whisper Character",
            {{"pitch", 0}, {"fmt", 1}, {"fine", 0}, {"breath", 60}, {"mix", 100}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VoiceMorphKernel>(count); };
    return s;
}

void VoiceMorphKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    tracker_.prepare(sampleRate);
    shL_.holdDelay(float(sampleRate));
    shR_.holdDelay(float(sampleRate));
    warper_.prepare(sampleRate);
    breathF_.set(BQ::Kind::bandpass, 5000, 0.5, 0, sampleRate);
    env_.set(5, 60, sampleRate);
    // wetDelay() asks the warper and the left shifter for their latency, so both must be prepared
    // by now. The 8 spare samples cover the rounding and the extra sample in process()'s read
    // position.
    dryL_ = DelayLine(int(wetDelay()) + 8);
    dryR_ = DelayLine(int(wetDelay()) + 8);
    reset();
}

void VoiceMorphKernel::reset()
{
    tracker_.reset();
    shL_.reset();
    shR_.reset();
    warper_.reset();
    breathF_.reset();
    // Puts the generator back in its initial state along with the rest, so a render after reset()
    // does not depend on how much noise was drawn before.
    noise_ = Noise {};
    env_.v = 0;
    dryL_.clear();
    dryR_.clear();
}

void VoiceMorphKernel::process(float* left, float* right, int frames)
{
    const float sr = float(sampleRate());
    // The shifter moves pitch and formants together by pr; the warper then moves the formants by
    // fr / pr, so the net formant shift is fr.
    const float pr = std::exp2((p(pitch) + p(fine) / 100) / 12);
    const float fr = std::exp2(p(fmt) / 12);
    // Pitch +4 and Character +3 give pr = 1.260 and fr = 1.189, so the warper gets 0.944 and takes
    // back part of the shifter's formant move. With Character 0 it gets 1 / pr, which leaves the
    // formants where they were.
    warper_.setAlpha(fr / pr);
    const float b = p(breath) / 100;
    const float w = p(mix) / 100;
    const float g = dbToGainIn<float>(p(out));
    // Whole samples, so that interpolation does not smooth the dry path; a read of d is d − 1
    // samples late.
    const int D = latencySamples() + 1;
    for (int i = 0; i < frames; ++i) {
        const float mono = (left[i] + right[i]) * 0.5f;
        // feed() stands first so that the tracker receives every sample. Without a result above 60
        // Hz the shifters keep their last period; the limit also keeps the division away from zero
        // and the period under 800 samples at 48 kHz.
        if (tracker_.feed(mono) && tracker_.frequency() > 60) {
            const float period = float(sr / tracker_.frequency());
            shL_.setPeriod(period, sr);
            shR_.setPeriod(period, sr);
        }
        float a = shL_.run(left[i], pr);
        float c = shR_.run(right[i], pr);
        if (b > 0) {
            // Band-limited around 5 kHz, following the voice's level.
            const float n = breathF_.run(noise_.next()) * env_.run(std::fabs(mono)) * b * 1.5f;
            // The same noise goes to both channels, so it sits in the centre, and it enters ahead
            // of the warper, so Character colours it too.
            a += n;
            c += n;
        }
        warper_.process(a, c);
        // The input must be stored before left[i] and right[i] are overwritten below.
        dryL_.write(left[i]);
        dryR_.write(right[i]);
        const float dl = dryL_.at(D);
        const float dr = dryR_.at(D);
        // At Mix 0 the output is still the delayed input, so the latency stays the same at every
        // Mix setting.
        left[i] = (dl + (a - dl) * w) * g;
        right[i] = (dr + (c - dr) * w) * g;
    }
}

} // namespace tx
