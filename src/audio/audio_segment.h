// One span of the timeline in which a clip sounds on an audio lane, made by the composition
// builder for each piece of a clip. Composition seconds, half-open [start, end).
#pragma once

#include <QUuid>

namespace tx {

struct AudioSegment {
    QUuid clipID;
    QUuid trackID;
    double start = 0;
    double end = 0;

    friend bool operator==(const AudioSegment&, const AudioSegment&) = default;
};

} // namespace tx
