/*
 * Both work in double; only dbToGain rounds its result to float.
 */
#include "audio/decibels.h"

namespace tx {

float dbToGain(double dB)
{
    return float(dbToGainIn<double>(dB));
}

double gainToDB(float gain)
{
    return gainToDBIn<double>(gain);
}

} // namespace tx
