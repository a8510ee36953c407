/*
 * Designs second-order filter sections, evaluates their frequency response and runs them over
 * channel buffers in place. Biquad::set turns a kind, frequency, q and gain into coefficients,
 * which run applies to each channel, carrying two state values per channel from one block to the
 * next. PreciseBiquad does the same arithmetic in double and takes its coefficients ready-made.
 * Call reset when the stream breaks, or the old signal rings on into the new one.
 */
#include "audio/biquad.h"

#include "audio/decibels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

// A negative count becomes zero; cast straight to size_t it would ask for an enormous vector.
Biquad::Biquad(int channels)
    : z1_(std::size_t(std::max(channels, 0)), 0.0f)
    , z2_(std::size_t(std::max(channels, 0)), 0.0f)
{
}

std::array<double, 5> cookbookBiquad(BiquadKind kind, double fc, double q, double gainDB, double sr)
{
    using Kind = BiquadKind;
    const double w0 = 2 * std::numbers::pi * fc / sr;
    const double c = std::cos(w0), s = std::sin(w0);
    const double alpha = s / (2 * std::max(q, 0.05));
    // A is the square root of the linear gain, because the peak and shelf formulas reach A·A: 12
    // dB gives A = 1.995, and 1.995² = 3.98 is 12 dB again.
    const double A = std::pow(10.0, gainDB / 40);
    const double sqA = std::sqrt(A);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (kind) {
    // At 0 Hz the b sum 2(1 − c) equals the a sum 2 − 2c, so the gain there is 1 whatever q is.
    case Kind::lowpass:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case Kind::highpass:
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case Kind::bandpass:
        b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case Kind::notch:
        b0 = 1, b1 = -2 * c, b2 = 1, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case Kind::peak:
        b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * c,
        a2 = 1 - alpha / A;
        break;
    case Kind::lowShelf:
        b0 = A * ((A + 1) - (A - 1) * c + 2 * sqA * alpha);
        b1 = 2 * A * ((A - 1) - (A + 1) * c);
        b2 = A * ((A + 1) - (A - 1) * c - 2 * sqA * alpha);
        a0 = (A + 1) + (A - 1) * c + 2 * sqA * alpha;
        a1 = -2 * ((A - 1) + (A + 1) * c);
        a2 = (A + 1) + (A - 1) * c - 2 * sqA * alpha;
        break;
    case Kind::highShelf:
        b0 = A * ((A + 1) + (A - 1) * c + 2 * sqA * alpha);
        b1 = -2 * A * ((A - 1) + (A + 1) * c);
        b2 = A * ((A + 1) + (A - 1) * c - 2 * sqA * alpha);
        a0 = (A + 1) - (A - 1) * c + 2 * sqA * alpha;
        a1 = 2 * ((A - 1) - (A + 1) * c);
        a2 = (A + 1) - (A - 1) * c - 2 * sqA * alpha;
        break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

double biquadMagnitudeDB(const std::array<double, 5>& c, double f, double sr)
{
    const double w = 2 * std::numbers::pi * f / sr;
    const double c1 = std::cos(w), c2 = std::cos(2 * w);
    const double s1 = std::sin(w), s2 = std::sin(2 * w);
    const double nr = c[0] + c[1] * c1 + c[2] * c2;
    const double ni = -(c[1] * s1 + c[2] * s2);
    const double dr = 1 + c[3] * c1 + c[4] * c2;
    const double di = -(c[3] * s1 + c[4] * s2);
    // The lower bound keeps a pole on the unit circle from dividing by zero.
    const double h = std::sqrt((nr * nr + ni * ni) / std::max(1e-30, dr * dr + di * di));
    return gainToDBIn(h);
}

void Biquad::set(Kind kind, double f, double q, double gainDB, double sr)
{
    const Key key {kind, f, q, gainDB, sr};
    // All five inputs form the key, so even a gain change on a low-pass recomputes. hasKey_ makes
    // the first call compute whatever key_ starts as.
    if (hasKey_ && key == key_)
        return;
    hasKey_ = true;
    key_ = key;
    ++computations_;

    const std::array<double, 5> c = design(kind, f, q, gainDB, sr);
    b0_ = float(c[0]);
    b1_ = float(c[1]);
    b2_ = float(c[2]);
    a1_ = float(c[3]);
    a2_ = float(c[4]);
    const bool gainKind = kind == Kind::peak || kind == Kind::lowShelf || kind == Kind::highShelf;
    // With A = 1 the numerator equals the denominator, so run may skip a gain filter within 0.01
    // dB of flat; tick doesn't check this.
    isIdentity_ = gainKind && std::abs(gainDB) < 0.01;
}

void Biquad::run(float* const* buffers, int channels, int frames)
{
    if (isIdentity_)
        return;
    const int n = std::min(this->channels(), channels);
    // Copied because writes through x could alias the float members and force a reload per sample.
    const float b0 = b0_, b1 = b1_, b2 = b2_, a1 = a1_, a2 = a2_;
    for (int c = 0; c < n; ++c) {
        // The state in locals: the samples may not alias it, so it stays in registers.
        float s1 = z1_[std::size_t(c)], s2 = z2_[std::size_t(c)];
        float* x = buffers[c];
        for (int i = 0; i < frames; ++i) {
            const float in = x[i];
            const float y = b0 * in + s1;
            s1 = b1 * in - a1 * y + s2;
            s2 = b2 * in - a2 * y;
            x[i] = y;
        }
        z1_[std::size_t(c)] = s1;
        z2_[std::size_t(c)] = s2;
    }
}

void Biquad::reset()
{
    std::fill(z1_.begin(), z1_.end(), 0.0f);
    std::fill(z2_.begin(), z2_.end(), 0.0f);
}

PreciseBiquad::PreciseBiquad(int channels)
    : z1_(std::size_t(std::max(channels, 0)), 0.0)
    , z2_(std::size_t(std::max(channels, 0)), 0.0)
{
}

void PreciseBiquad::run(float* const* buffers, int channels, int frames)
{
    const int n = std::min(this->channels(), channels);
    const auto [b0, b1, b2, a1, a2] = c_;
    for (int c = 0; c < n; ++c) {
        double s1 = z1_[std::size_t(c)], s2 = z2_[std::size_t(c)];
        float* x = buffers[c];
        for (int i = 0; i < frames; ++i) {
            const double in = x[i];
            const double y = b0 * in + s1;
            s1 = b1 * in - a1 * y + s2;
            s2 = b2 * in - a2 * y;
            // Only the stored sample is rounded to float; the feedback uses the double y.
            x[i] = float(y);
        }
        z1_[std::size_t(c)] = s1;
        z2_[std::size_t(c)] = s2;
    }
}

void PreciseBiquad::reset()
{
    std::fill(z1_.begin(), z1_.end(), 0.0);
    std::fill(z2_.begin(), z2_.end(), 0.0);
}

} // namespace tx
