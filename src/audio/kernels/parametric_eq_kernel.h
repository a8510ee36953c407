// "Parametric EQ 8": low cut, low shelf, four peaking bands, high shelf and high cut in series,
// then the output gain. Neutral sections are skipped, so the defaults pass the input bit for bit.
//
// Render thread: `process` allocates nothing; `design` returns its sections by value and may run
// inside `process` on a block where a parameter changed.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"

#include <array>
#include <cmath>

namespace tx {

class ParametricEQKernel : public FXKernel {
public:
    static constexpr int bands = 8;
    // Parameter indices.
    struct Idx {
        static constexpr int hpf = 0, lsF = 1, lsG = 2;
        static constexpr std::array<std::array<int, 3>, 4> peak {
            {{3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {12, 13, 14}}};
        static constexpr int hsF = 15, hsG = 16, lpf = 17, out = 18;
    };
    struct Section {
        BQ filter;
        bool active = false;
    };
    using Sections = std::array<Section, bands>;

    static FXSpec effectDef();
    // The eight sections in processing order for the values value(0) … value(17) at rate sr. The
    // response in dB at f is the sum of magnitudeDB(f) over the active sections plus the Output.
    template <class ValueAt> static Sections design(ValueAt&& value, double sr)
    {
        std::array<float, 18> v {};
        for (int i = 0; i < 18; ++i)
            v[std::size_t(i)] = value(i);
        return designFrom(v, sr);
    }

    explicit ParametricEQKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Render-thread state, read between blocks.
    bool isActive(int section) const { return active_[std::size_t(section)]; }
    const BQ& leftSection(int section) const { return fl_[std::size_t(section)]; }

private:
    static Sections designFrom(const std::array<float, 18>& v, double sr);
    void refreshIfNeeded();

    std::array<BQ, bands> fl_ {}, fr_ {};
    std::array<bool, bands> active_ {};
    std::array<float, 19> last_ {}; // the values the sections were designed from
};

} // namespace tx
