// "Rotary Speaker": the mono sum, gently saturated, split at 800 Hz into a drum (low band) and a
// horn (high band) that rotate with their own inertia; the horn gets a Doppler delay per
// microphone, both rotors an amplitude pattern. The drum and the dry path are delayed by the
// horn's mean delay, so the whole cabinet is late by that one latency.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/lr4.h"

#include <QStringList>

namespace tx {

class RotaryKernel : public FXKernel {
public:
    enum Param { speed, accel, bal, drive, width, mix };
    static FXSpec effectDef();
    static const QStringList& speeds();

    explicit RotaryKernel(int paramCount)
        : FXKernel(paramCount)
        , hornD_(8)
        , hornD2_(8)
        , drumD_(8)
        , dryL_(8)
        , dryR_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The horn's mean Doppler delay, 1.5 ms.
    int latencySamples() const override;

    // Rotor speeds in turns per second.
    double hornSpeed() const { return hornRate_; }
    double drumSpeed() const { return drumRate_; }

private:
    static constexpr double hornCentre = 0.0015; // seconds

    LR4 x_; // drum / horn crossover
    DelayLine hornD_, hornD2_; // left and right horn Doppler delays, 10 ms once prepared
    DelayLine drumD_, dryL_, dryR_; // the drum band and the dry path, as late as the horn's centre
    double hornRate_ = 0.8, drumRate_ = 0.7;
    double hornPh_ = 0, drumPh_ = 0; // rotor angles in turns, [0, 1)
};

} // namespace tx
