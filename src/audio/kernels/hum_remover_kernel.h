// "Hum Remover": notches at the mains frequency (50 or 60 Hz, or detected) and its harmonics,
// plus an optional fourth-order rumble high-pass at 32 Hz.
//
// The notches run in double precision: at mains frequencies a few thousandths of the sample rate,
// float coefficients misplace the zero by a good part of a narrow notch's width (a q 25 notch at
// 60 Hz and 48 kHz reaches only −35 dB, a q 60 notch at 50 Hz and 96 kHz only −5 dB).
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <QStringList>
#include <array>
#include <atomic>

namespace tx {

class HumRemoverKernel : public FXKernel {
public:
    enum Param { freq, harm, q, depth, rumble };
    static const QStringList& freqs();
    static FXSpec effectDef();

    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The detected mains frequency in Hz (any thread, for display).
    double detected() const { return detected_.load(std::memory_order_relaxed); }
    // Biquad section in double precision, transposed direct form II.
    struct Notch {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        void setCoefficients(const std::array<double, 5>& c)
        {
            b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        }
        float run(float x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return float(y);
        }
    };

    const Notch& notch(int t) const { return notchL_[std::size_t(t)]; }

private:
    struct Goertzel {
        double s1 = 0, s2 = 0;
    };

    std::array<Notch, 8> notchL_ {}, notchR_ {};
    BQ rumL_, rumL2_, rumR_, rumR2_;
    float lastKey_ = -1;
    double base_ = 60;
    Goertzel g50_, g60_;
    int gCount_ = 0;
    double e50_ = 0, e60_ = 0;
    std::atomic<double> detected_ {60};
};

} // namespace tx
