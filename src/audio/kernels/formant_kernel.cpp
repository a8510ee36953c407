/*
 * Shifts the formants of a voice in the frequency domain, leaving the pitch alone. process feeds
 * samples to the transform, which calls spectralStep with the spectrum of a frame, and the warper
 * edits that spectrum in place. The three work buffers are allocated outside the audio path and
 * must always match the bin count of the current transform.
 */
#include "audio/kernels/formant_kernel.h"

#include "audio/kernels/formant_warper.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec FormantKernel::effectDef()
{
    FXSpec s = fxRow("fmnt", "Formant Shifter", "Vocal");
    s.summary = QStringLiteral("Change the size and character of a voice without changing its pitch");
    s.params = {
        FXParams::num("shift", "Formant", -12, 12, 0, "st"),
        FXParams::pct("mix", "Mix", 100),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Deeper Voice", {{"shift", -3}, {"mix", 100}, {"out", 0}}),
        fxPreset("Brighter / Younger", {{"shift", 3}, {"mix", 100}, {"out", 0}}),
        fxPreset("Monster", {{"shift", -8}, {"mix", 100}, {"out", 2}}),
        fxPreset("Tiny Voice", {{"shift", 7}, {"mix", 100}, {"out", -2}}),
        fxPreset("Subtle Thicken", {{"shift", -1.5f}, {"mix", 100}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<FormantKernel>(count); };
    return s;
}

FormantKernel::FormantKernel(int paramCount)
    : FXKernel(paramCount)
    , stft_(std::make_unique<STFT>(frameSize, 2))
{
    allocateBins(stft_->bins());
}

void FormantKernel::allocateBins(int bins)
{
    logm_ = fxAlloc(bins);
    env_ = fxAlloc(bins);
    prefix_ = fxAlloc(bins + 1);
}

void FormantKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // Fitting to the rate can change the transform, so the buffers are sized again and the frame
    // handler is attached only afterwards.
    if (STFT::fitToRate(stft_, frameSize, sampleRate))
        allocateBins(stft_->bins());
    // The transform is owned by this kernel, so the handler never outlives it.
    stft_->onFrame = [this](int, float* re, float* im) { spectralStep(re, im); };
    reset();
}

void FormantKernel::reset()
{
    stft_->reset();
}

void FormantKernel::spectralStep(float* re, float* im)
{
    // Semitones become a frequency ratio: 12 gives 2, −12 gives 0.5 and 3 about 1.19.
    const double a = std::exp2(p(shift) / 12.0);
    const float c = p(mix) / 100;
    // With nothing to shift or no wet share the spectrum stays as it is, but the signal still
    // passes through the transform.
    if (std::fabs(a - 1) < 0.001 || c <= 0)
        return;
    // A moving average of ±h bins (about 250 Hz each side).
    const int h = std::max(2, int(std::round(250 / (sampleRate() / stft_->size()))));
    // For a transform of 2048 points at 48 kHz a bin spans 23.4 Hz, which makes h 11.
    FormantWarper::warp(re, im, stft_->bins(), h, a, c, logm_.get(), env_.get(), prefix_.get());
}

void FormantKernel::process(float* left, float* right, int frames)
{
    // Applied after the transform, so the output gain also acts when spectralStep returns early.
    const float o = dbToGainIn<float>(p(out));
    for (int i = 0; i < frames; ++i) {
        stft_->process(left[i], right[i]);
        left[i] *= o;
        right[i] *= o;
    }
}

} // namespace tx
