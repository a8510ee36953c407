// Test signals held as non-interleaved channels, with the pointer list processors take.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tx::test {

struct AudioBuffers {
    AudioBuffers(int channels, int frames)
        : data(std::size_t(channels), std::vector<float>(std::size_t(frames), 0))
    {
        for (auto& c : data)
            ptrs.push_back(c.data());
    }
    int channels() const { return int(data.size()); }
    int frames() const { return data.empty() ? 0 : int(data[0].size()); }
    float* const* buffers() { return ptrs.data(); }
    std::vector<float>& operator[](int c) { return data[std::size_t(c)]; }

    void sine(double hz, double amplitude, double sr)
    {
        for (auto& c : data)
            for (std::size_t i = 0; i < c.size(); ++i)
                c[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / sr));
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

// Gives a processor the effect's parameters and runs it over all of x in buffers of `block` frames,
// the way the render thread calls it.
template <class Processor, class Effect>
void processInBlocks(Processor& p, AudioBuffers& x, const Effect& fx, int block = 512)
{
    p.setParameters(fx);
    std::vector<float*> at(x.ptrs.size());
    for (int done = 0; done < x.frames(); done += block) {
        for (std::size_t c = 0; c < at.size(); ++c)
            at[c] = x.ptrs[c] + done;
        p.process(at.data(), x.channels(), std::min(block, x.frames() - done));
    }
}

// RMS of samples [from, to).
inline double rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double s = 0;
    for (std::size_t i = from; i < to; ++i)
        s += double(x[i]) * x[i];
    return std::sqrt(s / double(to - from));
}

} // namespace tx::test
