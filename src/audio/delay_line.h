// Fractional delay line on a power-of-two ring: the one delay line of the catalogue kernels and the
// built-in processors. Allocation only in the constructor; write, read and clear are render-thread
// safe. A kernel writes first and reads afterwards in each sample step, so read(1) returns the
// sample written last; a line read before it is written in the step (a feedback delay, a comb)
// reads at(d) for the sample written d steps ago.
#pragma once

#include <cmath>
#include <memory>

namespace tx {

class DelayLine {
public:
    // The ring holds the smallest power of two that is at least 16 and at least maxSamples + 4.
    explicit DelayLine(int maxSamples);

    int size() const { return size_; }
    // The longest delay a read may ask for.
    int capacity() const { return size_ - 4; }
    void clear();
    void write(float x)
    {
        buf_[std::size_t(w_)] = x;
        w_ = (w_ + 1) & mask_;
    }
    // Delay in samples, clamped to [1, capacity], linearly interpolated.
    float read(float delay) const
    {
        const float d = std::fmin(float(capacity()), std::fmax(1.0f, delay));
        const float pos = float(w_) - d;
        const float fi = std::floor(pos);
        const float frac = pos - fi;
        const int i = int(fi);
        const float a = buf_[std::size_t(i & mask_)];
        const float b = buf_[std::size_t((i + 1) & mask_)];
        return a + (b - a) * frac;
    }

    // Delay in samples, 1 … capacity, unchecked, linearly interpolated with the position taken in
    // double: for a tap that moves by fractions of a sample over a long line (the processors' chorus
    // and pitch taps), where read()'s float position would lose the fraction's low bits.
    float readPrecise(double delay) const
    {
        const double back = -delay;
        const double whole = std::floor(back);
        const float frac = float(back - whole);
        const int i = w_ + int(whole);
        const float a = buf_[std::size_t(i & mask_)];
        const float b = buf_[std::size_t((i + 1) & mask_)];
        return a + (b - a) * frac;
    }

    // Delay in whole samples, 1 … capacity, unchecked: read(delay) without the interpolation.
    float at(int delay) const { return buf_[std::size_t((w_ - delay) & mask_)]; }

private:
    std::unique_ptr<float[]> buf_;
    int size_ = 16;
    int mask_ = 15;
    int w_ = 0;
};

} // namespace tx
