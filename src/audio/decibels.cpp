#include "audio/decibels.h"

#include <algorithm>
#include <cmath>

namespace tx {

float dbToGain(double dB)
{
    return float(std::pow(10.0, dB / 20.0));
}

double gainToDB(float gain)
{
    return 20.0 * std::log10(std::max(double(gain), 1e-9));
}

} // namespace tx
