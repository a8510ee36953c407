// "Vocal Space Designer": places a vocal in one of seven rooms. The direct sound is low-passed and
// lowered with distance and positioned by the binaural panner; eight early reflections are spread
// across the stereo field by Width; a feedback-delay-network tail is sized and damped per room.
// The input reaches the output only through these three paths.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/binaural.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/fdn8.h"

#include <QStringList>
#include <array>

namespace tx {

class VocalSpaceKernel : public FXKernel {
public:
    enum Param { space, az, dist, er, tail, width, out };
    static FXSpec effectDef();
    static const QStringList& spaces();

    struct Shape {
        float size; // scales the reflection times and the tail's lines
        double rt60; // seconds
        double damping; // Hz
    };
    static constexpr std::array<Shape, 7> shape {{{0.25f, 0.25, 9000}, {0.6f, 0.7, 8000}, {1.0f, 1.3, 6000},
        {1.6f, 2.4, 6500}, {2.4f, 5.0, 4500}, {0.15f, 0.18, 7000}, {1.2f, 0.5, 11000}}};
    struct Tap {
        float ms; // at size 1
        float gain;
        float pan; // −1 left … +1 right
    };
    static constexpr std::array<Tap, 8> taps {
        {{7.1f, 0.62f, -0.8f}, {11.3f, 0.55f, 0.7f}, {16.9f, 0.47f, -0.3f}, {23.4f, 0.42f, 0.9f},
            {29.8f, 0.36f, -0.95f}, {37.2f, 0.30f, 0.4f}, {45.5f, 0.25f, -0.5f}, {53.9f, 0.20f, 0.85f}}};

    explicit VocalSpaceKernel(int paramCount)
        : FXKernel(paramCount)
        , er_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    const FDN8& tailNetwork() const { return tail_; }

private:
    Binaural head_;
    DelayLine er_; // early-reflection line, 160 ms once prepared
    FDN8 tail_;
    BQ air_; // distance low-pass
    float lastSpace_ = -1;
    float lastDist_ = -1;
};

} // namespace tx
