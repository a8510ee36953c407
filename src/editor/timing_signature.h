// The part of a project that shapes the playable composition, as one text. Two projects give
// equal texts exactly when their frame size and rate, their tracks with kinds, or any clip's
// identity, timing, media, transition length, speed, speed curve or pitch choice do not differ.
// Effects, transforms, keys, masks, titles, volumes, fades and track mix settings do not enter it:
// the renderer reads those live, so changing them needs no new composition.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace tx {

struct Project;

QString timingSignature(const Project& project);

// The same signature in pieces, one per track, each track's clip text shared with the signature
// made before it on the same thread when the track's clip list is the same storage. Comparing two
// of them after an edit costs little more than the tracks the edit changed, however long the
// others are; text() is the whole text of timingSignature().
class TimingSignature {
public:
    static TimingSignature of(const Project& project);
    QString text() const;
    bool operator==(const TimingSignature& other) const;

private:
    struct Piece {
        std::string name; // identifier, kind and ':'
        std::shared_ptr<const std::string> clips;
    };
    std::string head_; // size and rate
    std::vector<Piece> tracks_;
};

// Shortest text that reads back to the same double, always with a fraction or an exponent:
// 0.0, 2.5, 1e-05, 1e+16, 0.30000000000000004.
QString signatureNumber(double value);

} // namespace tx
