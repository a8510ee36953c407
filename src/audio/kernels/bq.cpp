#include "audio/kernels/bq.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

std::array<double, 5> BQ::design(Kind kind, double f, double q, double gainDB, double sr)
{
    const double fc = std::min(0.45 * sr, std::max(10.0, f));
    const double qq = std::max(0.05, q);
    const double A = std::pow(10.0, gainDB / 40.0);
    const double w0 = 2 * std::numbers::pi * fc / sr;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    const double alpha = sn / (2 * qq);
    const double S = 2 * std::sqrt(A) * alpha;
    double nb0 = 1, nb1 = 0, nb2 = 0, a0 = 1, na1 = 0, na2 = 0;
    switch (kind) {
    case Kind::lowpass:
        nb0 = (1 - cs) / 2, nb1 = 1 - cs, nb2 = (1 - cs) / 2;
        a0 = 1 + alpha, na1 = -2 * cs, na2 = 1 - alpha;
        break;
    case Kind::highpass:
        nb0 = (1 + cs) / 2, nb1 = -(1 + cs), nb2 = (1 + cs) / 2;
        a0 = 1 + alpha, na1 = -2 * cs, na2 = 1 - alpha;
        break;
    case Kind::bandpass:
        nb0 = alpha, nb1 = 0, nb2 = -alpha;
        a0 = 1 + alpha, na1 = -2 * cs, na2 = 1 - alpha;
        break;
    case Kind::notch:
        nb0 = 1, nb1 = -2 * cs, nb2 = 1;
        a0 = 1 + alpha, na1 = -2 * cs, na2 = 1 - alpha;
        break;
    case Kind::peak:
        nb0 = 1 + alpha * A, nb1 = -2 * cs, nb2 = 1 - alpha * A;
        a0 = 1 + alpha / A, na1 = -2 * cs, na2 = 1 - alpha / A;
        break;
    case Kind::lowShelf:
        nb0 = A * ((A + 1) - (A - 1) * cs + S);
        nb1 = 2 * A * ((A - 1) - (A + 1) * cs);
        nb2 = A * ((A + 1) - (A - 1) * cs - S);
        a0 = (A + 1) + (A - 1) * cs + S;
        na1 = -2 * ((A - 1) + (A + 1) * cs);
        na2 = (A + 1) + (A - 1) * cs - S;
        break;
    case Kind::highShelf:
        nb0 = A * ((A + 1) + (A - 1) * cs + S);
        nb1 = -2 * A * ((A - 1) + (A + 1) * cs);
        nb2 = A * ((A + 1) + (A - 1) * cs - S);
        a0 = (A + 1) - (A - 1) * cs + S;
        na1 = 2 * ((A - 1) - (A + 1) * cs);
        na2 = (A + 1) - (A - 1) * cs - S;
        break;
    }
    return {nb0 / a0, nb1 / a0, nb2 / a0, na1 / a0, na2 / a0};
}

void BQ::set(Kind kind, double f, double q, double gainDB, double sr)
{
    const std::array<double, 5> c = design(kind, f, q, gainDB, sr);
    b0 = float(c[0]);
    b1 = float(c[1]);
    b2 = float(c[2]);
    a1 = float(c[3]);
    a2 = float(c[4]);
}

double BQ::magnitudeDB(double f, double sr) const
{
    const double w = 2 * std::numbers::pi * f / sr;
    const double c1 = std::cos(w), c2 = std::cos(2 * w);
    const double s1 = std::sin(w), s2 = std::sin(2 * w);
    const double nr = b0 + b1 * c1 + b2 * c2;
    const double ni = -(b1 * s1 + b2 * s2);
    const double dr = 1 + a1 * c1 + a2 * c2;
    const double di = -(a1 * s1 + a2 * s2);
    const double h = std::sqrt((nr * nr + ni * ni) / std::max(1e-30, dr * dr + di * di));
    return 20 * std::log10(std::max(1e-9, h));
}

} // namespace tx
