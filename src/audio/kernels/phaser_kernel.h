// "Phaser": 4 to 12 first-order all-pass sections per side swept around a centre frequency by a
// sine LFO, with feedback of the chain output; half of the wet chain is added to the dry signal.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/ap1.h"
#include "audio/kernels/lfo.h"

#include <QStringList>
#include <array>

namespace tx {

class PhaserKernel : public FXKernel {
public:
    enum Param { rate, depth, stages, center, fb, st, mix };
    static FXSpec effectDef();
    static const QStringList& stageNames();
    static constexpr std::array<int, 4> stageCounts {4, 6, 8, 12};

    explicit PhaserKernel(int paramCount)
        : FXKernel(paramCount)
    {
    }
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // The all-pass coefficients in use, refreshed every 8 frames.
    float coefLeft() const { return aL_; }
    float coefRight() const { return aR_; }

private:
    std::array<AP1, 12> apL_ {}, apR_ {};
    LFO lfo_;
    float fbL_ = 0, fbR_ = 0; // last chain outputs
    int counter_ = 0; // frames since the last coefficient refresh, counted across blocks
    float aL_ = 0, aR_ = 0;
};

} // namespace tx
