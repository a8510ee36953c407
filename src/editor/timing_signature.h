// The part of a project that shapes the playable composition, as one text. Two projects give
// equal texts exactly when their frame size and rate, their tracks with kinds, or any clip's
// identity, timing, media, transition length, speed, speed curve or pitch choice do not differ.
// Effects, transforms, keys, masks, titles, volumes, fades and track mix settings do not enter it:
// the renderer reads those live, so changing them needs no new composition.
#pragma once

#include "model/clip.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

namespace tx {

struct Project;

QString timingSignature(const Project& project);

// The same signature kept as the tracks' clip lists themselves (shared, not copied): two compare
// equal exactly when their texts would. An edit replaces only the lists it changes, so a list
// still in the same storage is equal without a look, and one that changed is compared clip by clip
// on the fields the text holds; no text is made unless text() asks for it.
class TimingSignature {
public:
    static TimingSignature of(const Project& project);
    QString text() const;
    bool operator==(const TimingSignature& other) const;

private:
    struct Piece {
        std::string name; // identifier, kind and ':'
        QList<Clip> clips;
    };
    std::string head_; // size and rate
    std::vector<Piece> tracks_;
};

// Shortest text that reads back to the same double, always with a fraction or an exponent:
// 0.0, 2.5, 1e-05, 1e+16, 0.30000000000000004.
QString signatureNumber(double value);

} // namespace tx
