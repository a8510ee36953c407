// The cookbook biquad: one set of coefficients shared by several channels, each with its own
// transposed direct form II state. Coefficients are computed in double and stored as float, and
// only when one of the five inputs changes; state survives a change of coefficients.
// No allocation after construction; one thread at a time.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

namespace tx {

enum class BiquadKind { lowpass, highpass, bandpass, notch, peak, lowShelf, highShelf };

// The cookbook design of every biquad in the program, the processors' and the catalogue kernels'
// alike, in double precision: b0, b1, b2, a1, a2 with a0 normalised to 1. fc is used as given
// (each filter holds it to its own reach first); q is held to at least 0.05.
std::array<double, 5> cookbookBiquad(BiquadKind kind, double fc, double q, double gainDB, double sr);
// The level in dB at f of a section with coefficients b0, b1, b2, a1, a2; an exact zero reads
// −180.
double biquadMagnitudeDB(const std::array<double, 5>& c, double f, double sr);

class Biquad {
public:
    using Kind = BiquadKind;

    explicit Biquad(int channels);

    // The cookbook design with f held to at most 0.49·sr.
    static std::array<double, 5> design(Kind kind, double f, double q, double gainDB, double sr)
    {
        return cookbookBiquad(kind, std::min(f, 0.49 * sr), q, gainDB, sr);
    }
    static double magnitudeDB(const std::array<double, 5>& c, double f, double sr)
    {
        return biquadMagnitudeDB(c, f, sr);
    }

    // f in Hz (at most 0.49·sr), q at least 0.05; gainDB matters only to the three gain kinds.
    void set(Kind kind, double f, double q, double gainDB, double sr);
    float tick(float x, int channel)
    {
        float& s1 = z1_[std::size_t(channel)];
        float& s2 = z2_[std::size_t(channel)];
        const float y = b0_ * x + s1;
        s1 = b1_ * x - a1_ * y + s2;
        s2 = b2_ * x - a2_ * y;
        return y;
    }
    // In place over min(state channels, channels) buffers; nothing when the filter is identity.
    void run(float* const* buffers, int channels, int frames);
    void reset();

    bool isIdentity() const { return isIdentity_; }
    int channels() const { return int(z1_.size()); }
    // How often the coefficients were computed (for the change-only rule).
    int computations() const { return computations_; }
    float b0() const { return b0_; }
    float b1() const { return b1_; }
    float b2() const { return b2_; }
    float a1() const { return a1_; }
    float a2() const { return a2_; }

private:
    struct Key {
        Kind kind;
        double f, q, gainDB, sr;
        bool operator==(const Key&) const = default;
    };

    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    std::vector<float> z1_, z2_;
    bool hasKey_ = false;
    Key key_ {};
    bool isIdentity_ = false;
    int computations_ = 0;
};

// A biquad whose coefficients and state are double: for poles and zeros so close to z = 1 that
// float coefficients misplace them, as in narrow notches at mains frequencies (a q 30 notch at
// 50 Hz and 96 kHz reaches only −25 dB in float) and the weighting filters of a loudness meter.
// One set of coefficients, transposed direct form II state per channel. No allocation after
// construction; one thread at a time.
class PreciseBiquad {
public:
    explicit PreciseBiquad(int channels);

    // b0, b1, b2, a1, a2 with a0 = 1. The state is kept.
    void setCoefficients(const std::array<double, 5>& c) { c_ = c; }
    const std::array<double, 5>& coefficients() const { return c_; }
    double tick(double x, int channel)
    {
        double& s1 = z1_[std::size_t(channel)];
        double& s2 = z2_[std::size_t(channel)];
        const double y = c_[0] * x + s1;
        s1 = c_[1] * x - c_[3] * y + s2;
        s2 = c_[2] * x - c_[4] * y;
        return y;
    }
    // In place over min(state channels, channels) buffers.
    void run(float* const* buffers, int channels, int frames);
    void reset();
    int channels() const { return int(z1_.size()); }

private:
    std::array<double, 5> c_ {1, 0, 0, 0, 0};
    std::vector<double> z1_, z2_;
};

} // namespace tx
