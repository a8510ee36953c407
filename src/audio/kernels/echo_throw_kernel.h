// "Echo Throw": follows the level of a vocal and, when a phrase ends, sends its last 0.3 s (the
// last word) into a tempo-synced ping-pong echo, a large reverb, or both; the dry vocal passes
// unchanged. A constant send can be mixed in as well.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"
#include "audio/kernels/fdn8.h"

#include <QStringList>

namespace tx {

class EchoThrowKernel : public FXKernel {
public:
    enum Param { sync, time, fb, type, sens, tone, lvl, always };
    enum Throw { echo = 0, reverb = 1, echoAndReverb = 2 };
    static FXSpec effectDef();
    static const QStringList& types();

    explicit EchoThrowKernel(int paramCount)
        : FXKernel(paramCount)
        , hist_(8)
        , dl_(8)
        , dr_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    int throwsFired() const { return throwsFired_; }
    void setThrowsFired(int n) { throwsFired_ = n; }
    // Delay of the echo lines in samples, set at the start of each block: the echo time less the
    // captured phrase end, which is already that late.
    float echoDelay() const { return echoDelay_; }
    int holdLength() const { return holdLen_; }

private:
    DelayLine hist_; // recent mono input, the captured phrase end
    DelayLine dl_, dr_; // left and right echo lines, 8.2 s once prepared
    FDN8 verb_;
    BQ lpL_, lpR_; // echo tone
    BQ hp_; // send high-pass
    Env env_; // phrase follower
    float peak_ = 0; // slowly decaying peak of the follower
    int voicedFor_ = 0; // samples of voice since the last pause
    int voicedAtRise_ = 0; // voicedFor_ when the follower last rose
    int throwLeft_ = 0; // samples the throw gate stays open
    float sendG_ = 0; // ramped throw gain
    float lastTone_ = -1;
    int holdLen_ = 14400; // samples of the captured phrase end
    int throwsFired_ = 0;
    float echoDelay_ = 8;
};

} // namespace tx
