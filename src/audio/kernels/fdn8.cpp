/*
 * Turns a stereo input into a diffuse decaying tail by circulating it through eight delay lines.
 * Each sample, run reads and damps all the lines, mixes them through the matrix and writes the
 * result back with the new input. The owner calls prepare first, then setSize, then feedbackFor,
 * since each depends on what the one before it set.
 */
#include "audio/kernels/fdn8.h"

#include <algorithm>
#include <cmath>

namespace tx {

void FDN8::prepare(double sr, float maxScale)
{
    sr_ = sr;
    const float s = float(sr / 44100);
    lines_.clear();
    lines_.reserve(8);
    for (std::size_t i = 0; i < 8; ++i) {
        // The spare 64 samples cover the margin of 40 that setSize keeps free for the modulated
        // read.
        lines_.emplace_back(int(base[i] * s * maxScale) + 64);
        lens_[i] = base[i] * s;
    }
    outs_.fill(0);
}

void FDN8::reset()
{
    for (DelayLine& l : lines_)
        l.clear();
    for (BQ& d : damp_)
        d.reset();
    outs_.fill(0);
    lfo_.reset();
}

void FDN8::setSize(float scale)
{
    for (std::size_t i = 0; i < 8; ++i) {
        const float c = lines_.size() == 8 ? float(lines_[i].capacity() - 40) : 1.0f;
        lens_[i] = std::min(c, base[i] * float(sr_ / 44100) * scale);
    }
}

void FDN8::setDamping(double hz)
{
    BQ design;
    // Only coefficients are handed on, so each filter keeps its memory and a ringing tail does not
    // jump.
    design.set(BQ::Kind::lowpass, hz, 0.6, 0, sr_);
    for (BQ& d : damp_)
        d.copyCoefficients(design);
}

float FDN8::feedbackFor(double rt60) const
{
    double mean = 0;
    for (float l : lens_)
        mean += l;
    mean /= 8;
    // One pass lasts mean / sr_ seconds and must lose its share of 60 dB: a mean of 1933 samples
    // at 44.1 kHz and 2 s give about 0.86.
    return float(std::pow(10.0, -3 * mean / sr_ / std::max(0.05, rt60)));
}

FDN8::Out FDN8::run(float inL, float inR)
{
    if (lines_.size() != 8)
        return {0, 0};
    const float m = lfo_.next(0.37, sr_, LFO::Shape::sine, 0) * modDepth;
    std::array<float, 8> h;
    for (std::size_t i = 0; i < 8; ++i) {
        const float y = damp_[i].run(lines_[i].read(i % 2 == 0 ? lens_[i] + m : lens_[i] - m));
        outs_[i] = y;
        h[i] = y;
    }
    // Sylvester-ordered Hadamard in three butterfly stages.
    for (std::size_t span = 1; span < 8; span *= 2)
        for (std::size_t i = 0; i < 8; i += 2 * span)
            for (std::size_t j = i; j < i + span; ++j) {
                const float a = h[j], b = h[j + span];
                h[j] = a + b;
                h[j + span] = a - b;
            }
    const float gf = feedback * 0.35355338f; // 1/√8 makes the matrix orthonormal
    for (std::size_t k = 0; k < 8; ++k)
        lines_[k].write(h[k] * gf + (k % 2 == 0 ? inL : inR));
    return {0.25f * (outs_[0] + outs_[2] + outs_[4] + outs_[6]),
        0.25f * (outs_[1] + outs_[3] + outs_[5] + outs_[7])};
}

} // namespace tx
