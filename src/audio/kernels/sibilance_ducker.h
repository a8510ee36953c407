// The de-esser stage of the vocal channel kernels. A detector on the mid signal compares the
// sibilant band's level with the whole band's; where their ratio passes `threshold`, the sibilant
// band of each channel is turned down, reaching depthDB at a third above the threshold. The gain
// falls with `cut` and comes back with `recover` (one-pole coefficients). Render-thread safe.
#pragma once

#include "audio/kernels/bq.h"
#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"

#include <algorithm>
#include <cmath>

namespace tx {

struct SibilanceDucker {
    BQ bandL, bandR, detector; // the band turned down in each channel, and the detector's band
    Env sibilance, full; // followers of the detector's band and of the whole mid signal
    float gain = 1; // the applied gain on the band
    float threshold = 0.4f;
    float cut = 0.9f, recover = 0.999f;

    // In the kernel's prepare: the band above crossoverHz, and the gain's two coefficients.
    void prepare(double crossoverHz, float ratioThreshold, float cutCoef, float recoverCoef, double sr)
    {
        bandL.set(BQ::Kind::highpass, crossoverHz, 0.7, 0, sr);
        bandR.copyCoefficients(bandL);
        detector.copyCoefficients(bandL);
        sibilance.set(1, 50, sr);
        full.set(1, 50, sr);
        threshold = ratioThreshold;
        cut = cutCoef;
        recover = recoverCoef;
    }
    void reset()
    {
        bandL.reset();
        bandR.reset();
        detector.reset();
        sibilance.v = full.v = 0;
        gain = 1;
    }
    // One stereo sample in place; depthDB ≤ 0.
    void run(float& l, float& r, float depthDB)
    {
        const float mid = (l + r) * 0.5f;
        const float s = sibilance.run(std::fabs(detector.run(mid)));
        const float f = full.run(std::fabs(mid));
        const float q = s / std::max(f, 1e-6f);
        const float t
            = q > threshold ? dbToGainIn<float>(std::min((q - threshold) * 3, 1.0f) * depthDB) : 1.0f;
        gain = t + (gain - t) * (gain > t ? cut : recover);
        l -= bandL.run(l) * (1 - gain);
        r -= bandR.run(r) * (1 - gain);
    }
};

} // namespace tx
