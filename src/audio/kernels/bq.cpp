/*
 * Retunes a biquad by computing its design in double and rounding only the finished coefficients
 * to float.
 */
#include "audio/kernels/bq.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

void BQ::set(Kind kind, double f, double q, double gainDB, double sr)
{
    const std::array<double, 5> c = design(kind, f, q, gainDB, sr);
    b0 = float(c[0]);
    b1 = float(c[1]);
    b2 = float(c[2]);
    a1 = float(c[3]);
    a2 = float(c[4]);
}

} // namespace tx
