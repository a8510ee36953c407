// Decibel conversions shared by the processors, the loudness measurement and the displays.
#pragma once

namespace tx {

// 10^(dB/20).
float dbToGain(double dB);
// 20·log10(max(gain, 1e-9)): silence reads −180 dB.
double gainToDB(float gain);

} // namespace tx
