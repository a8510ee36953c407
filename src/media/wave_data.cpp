#include "media/wave_data.h"

#include <algorithm>
#include <cmath>

namespace tx {

WaveData::Summary WaveData::range(double from, double to) const
{
    const int n = count();
    // In double, so that a huge or non-finite time cannot overflow the conversion to an index.
    const double loD = std::max(0.0, std::trunc(from * rate));
    const double hiD = std::min(double(n), std::ceil(to * rate));
    const int lo = loD < double(n) ? int(loD) : n;
    if (hiD > loD) {
        const int hi = int(hiD);
        Summary s;
        s.min = *std::min_element(mins.begin() + lo, mins.begin() + hi);
        s.max = *std::max_element(maxs.begin() + lo, maxs.begin() + hi);
        s.rms = *std::max_element(rms.begin() + lo, rms.begin() + hi);
        return s;
    }
    if (n > 0) {
        const int i = std::min(n - 1, lo);
        return {mins[i], maxs[i], rms[i]};
    }
    return {};
}

} // namespace tx
