// Places a mono signal around the listener's head: interaural time and level difference, head
// shadow, a pinna notch and a front/back treble cue. Degrees: azimuth 0 ahead, +90 right, −90
// left, ±180 behind; elevation 0 at ear level, positive above. Allocation only in prepare();
// set() and run() are render-thread safe (set() redesigns only on a quarter-degree move).
#pragma once

#include "audio/delay_line.h"
#include "audio/kernels/bq.h"

namespace tx {

class Binaural {
public:
    struct Ears {
        float left, right;
    };

    Binaural();

    void prepare(double sr);
    // Silences the delay and the filters; the next set() designs them again.
    void reset();
    void set(float azimuth, float elevation);
    Ears run(float x);

    BQ shadowL, shadowR;
    BQ pinna; // elevation cue (peaking cut)
    BQ rear; // front/back cue (high shelf)
    float itdL = 0, itdR = 0; // extra delay of each ear, samples
    float gL = 1, gR = 1;

private:
    DelayLine dl_;
    float lastAz_ = 999, lastEl_ = 999;
    double sr_ = 48000;
};

} // namespace tx
