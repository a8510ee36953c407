// "Plate / Hall Reverb": eight damped feedback combs in parallel and four all-passes in series per
// channel, the right channel's loops 23 samples longer for stereo spread; the room type scales
// every loop length. The wet signal is added to the full-level dry signal.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tx {

class ReverbKernel : public FXKernel {
public:
    enum Param { size, damp, pre, width, mix, type };
    static FXSpec effectDef();

    explicit ReverbKernel(int paramCount)
        : FXKernel(paramCount)
        , pre_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // Sets the loop lengths for type index t (clamped to the three types); buffers keep their
    // content and positions.
    void applyType(int t);

    // Comb i of a channel (0 left, 1 right): active and allocated length in samples; 0 before
    // prepare.
    int combLength(int channel, int i) const;
    int combCapacity(int channel, int i) const;

private:
    // A loop of `len` samples inside `cap` allocated ones, read and written at `idx`.
    struct Loop {
        std::unique_ptr<float[]> buf;
        int cap = 0;
        int len = 0;
        int idx = 0;
        explicit Loop(int n);
        void clear()
        {
            std::fill_n(buf.get(), cap, 0.0f);
            idx = 0;
        }
        float& next()
        {
            if (idx >= len)
                idx = 0;
            return buf[std::size_t(idx++)];
        }
    };
    // Feedback comb with a one-pole low-pass in the loop.
    struct Comb : Loop {
        float store = 0;
        using Loop::Loop;
        void clear()
        {
            Loop::clear();
            store = 0;
        }
        float run(float x, float g, float d)
        {
            float& slot = next();
            const float y = slot;
            store = store * d + y * (1 - d);
            slot = x + store * g;
            return y;
        }
    };
    struct Allpass : Loop {
        using Loop::Loop;
        float run(float u)
        {
            float& slot = next();
            const float b = slot;
            slot = u + b * 0.5f;
            return b - u;
        }
    };

    std::vector<Comb> combsL_, combsR_;
    std::vector<Allpass> apsL_, apsR_;
    DelayLine pre_;
    int lastType_ = -1;
};

} // namespace tx
