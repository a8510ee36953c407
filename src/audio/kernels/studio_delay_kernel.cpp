#include "audio/kernels/studio_delay_kernel.h"

#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QStringList& StudioDelayKernel::divisions()
{
    static const QStringList d {QStringLiteral("Free"), QStringLiteral("1/1"), QStringLiteral("1/2"),
        QStringLiteral("1/4"), QStringLiteral("1/4 D"), QStringLiteral("1/4 T"), QStringLiteral("1/8"),
        QStringLiteral("1/8 D"), QStringLiteral("1/8 T"), QStringLiteral("1/16"), QStringLiteral("1/16 D"),
        QStringLiteral("1/32")};
    return d;
}

float StudioDelayKernel::delayMs(int division, float freeMs, double bpm)
{
    if (division < 1)
        return freeMs;
    return float(60000 / std::max(30.0, bpm) * beats[std::size_t(std::min(division, 11))]);
}

float syncedRate(float division, float freeHz)
{
    const float d = std::round(division);
    if (!(d >= 1))
        return freeHz;
    const float ms = StudioDelayKernel::delayMs(int(std::min(d, 11.0f)), 500, KalmoraFX::tempo().value());
    return 1000 / std::max(1.0f, ms);
}

} // namespace tx
