// The part of a project that shapes the playable composition, as one text. Two projects give
// equal texts exactly when their frame size and rate, their tracks with kinds, or any clip's
// identity, timing, media, transition length, speed, speed curve or pitch choice do not differ.
// Effects, transforms, keys, masks, titles, volumes, fades and track mix settings do not enter it:
// the renderer reads those live, so changing them needs no new composition.
#pragma once

#include <QString>

namespace tx {

struct Project;

QString timingSignature(const Project& project);

// Shortest text that reads back to the same double, always with a fraction or an exponent:
// 0.0, 2.5, 1e-05, 1e+16, 0.30000000000000004.
QString signatureNumber(double value);

} // namespace tx
