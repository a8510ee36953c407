/*
 * Separates centre from sides in the frequency domain. process() feeds samples through the STFT,
 * which calls stereoFrame() once per hop to rewrite both spectra in place. There each bin gets a
 * smoothed mask for how much of it is common to both channels; that part is scaled by the vocal
 * level and the remainder by the music level. The masks carry over from frame to frame, so they
 * must match the engine's bin count and be cleared along with it.
 */
#include "audio/kernels/vocal_isolator_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec VocalIsolatorKernel::effectDef()
{
    FXSpec s = fxRow("viso", "Vocal Isolator", "Cantrelle", true);
    s.summary
        = QStringLiteral("Pull the lead vocal out of a stereo song (acapella) — or remove it (karaoke)");
    s.params = {
        FXParams::pct("str", "Strength", 60),
        FXParams::hz("lo", "Vocal Low", 80, 1000, 150),
        FXParams::hz("hi", "Vocal High", 2000, 18000, 9000),
        FXParams::db("voc", "Vocal Level", -60, 12, 0),
        FXParams::db("mus", "Music Level", -60, 12, 0),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Acapella (Vocal Only)",
            {{"str", 70}, {"lo", 150}, {"hi", 9000}, {"voc", 0}, {"mus", -60}, {"out", 2}}),
        fxPreset("Karaoke (Remove Vocal)",
            {{"str", 60}, {"lo", 120}, {"hi", 10000}, {"voc", -60}, {"mus", 0}, {"out", 0}}),
        fxPreset(
            "Vocal Up 4 dB", {{"str", 50}, {"lo", 150}, {"hi", 9000}, {"voc", 4}, {"mus", 0}, {"out", -2}}),
        fxPreset(
            "Vocal Down 6 dB", {{"str", 50}, {"lo", 150}, {"hi", 9000}, {"voc", -6}, {"mus", 0}, {"out", 0}}),
        fxPreset("Instrumental Wide",
            {{"str", 60}, {"lo", 100}, {"hi", 12000}, {"voc", -60}, {"mus", 2}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VocalIsolatorKernel>(count); };
    return s;
}

// stft_ is declared before masks_ and so is built first; the mask allocation relies on that to ask
// for the bin count.
VocalIsolatorKernel::VocalIsolatorKernel(int paramCount)
    : FXKernel(paramCount)
    , stft_(std::make_unique<STFT>(frameSize, 2))
    , masks_(fxAlloc(stft_->bins()))
{
}

void VocalIsolatorKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // The masks are allocated again when the engine changes, so that stereoFrame() has one for
    // each bin. The callback is set afterwards, so it lands on the engine that will be used.
    if (STFT::fitToRate(stft_, frameSize, sampleRate))
        masks_ = fxAlloc(stft_->bins());
    // The kernel owns the frame engine, so the routine never outlives it.
    stft_->onStereoFrame = [this] { stereoFrame(); };
    reset();
}

void VocalIsolatorKernel::reset()
{
    stft_->reset();
    // From zero masks the sound starts as music, and the centre builds up over the first frames.
    std::fill_n(masks_.get(), stft_->bins(), 0.0f);
}

void VocalIsolatorKernel::process(float* left, float* right, int frames)
{
    const float g = dbToGainIn<float>(p(out));
    for (int i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        stft_->process(l, r);
        left[i] = l * g;
        right[i] = r * g;
    }
}

// Render thread, once per hop: both channels' packed spectra are in re/im and re2/im2.
void VocalIsolatorKernel::stereoFrame()
{
    // Exponent from 1 to 8. At Strength 60 it is 5.2, so a bin with q = 0.9 keeps about 0.58 and
    // one with q = 0.5 only about 0.03.
    const float e = p(str) / 100 * 7 + 1;
    const float fLo = p(lo), fHi = p(hi);
    const float vg = dbToGainIn<float>(p(voc));
    const float mg = dbToGainIn<float>(p(mus));
    const double sr = sampleRate();
    const int bins = stft_->bins();
    float* re = stft_->re();
    float* im = stft_->im();
    float* re2 = stft_->re2();
    float* im2 = stft_->im2();
    float* masks = masks_.get();
    for (int k = 1; k < bins; ++k) {
        const float a = re[k], b = im[k], c = re2[k], d = im2[k];
        float v = 0;
        const float f = stft_->freq(k, sr);
        // Level differences count as well as phase: the same component at half strength on one
        // side gives 2 × 0.5 / 1.25 = 0.8. Outside the band v stays 0 and the mask fades out.
        if (fLo <= f && f <= fHi) {
            // 1 when both channels carry the same component, 0 on one side only or out of phase.
            const float q
                = clampf(2 * (a * c + b * d) / std::max(1e-12f, a * a + b * b + c * c + d * d), 0, 1);
            // 0.45 complements the 0.55 kept from the last frame. For a fully shared bin the mask
            // goes 0.45, 0.70 and on toward 1.
            v = std::pow(q, e) * 0.45f;
        }
        masks[k] = masks[k] * 0.55f + v; // steady value in 0 … 1
        // The centre is the channels' average times the mask. It is subtracted from both sides and
        // added back at its own gain, so equal vocal and music gains apply just that common gain
        // to the bin.
        const float cRe = (a + c) * 0.5f * masks[k];
        const float cIm = (b + d) * 0.5f * masks[k];
        re[k] = (a - cRe) * mg + cRe * vg;
        im[k] = (b - cIm) * mg + cIm * vg;
        re2[k] = (c - cRe) * mg + cRe * vg;
        im2[k] = (d - cIm) * mg + cIm * vg;
    }
    // 0 Hz and half-rate values count as music.
    re[0] *= mg;
    im[0] *= mg;
    re2[0] *= mg;
    im2[0] *= mg;
}

} // namespace tx
