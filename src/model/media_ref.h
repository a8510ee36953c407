// The footage a clip played before it was swapped to a rendered copy (reversed or smooth slow
// motion), kept so the swap can be undone.
#pragma once

#include "model/speed_point.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace tx {

struct MediaRef {
    std::optional<QUuid> mediaID;
    double inPoint = 0; // source seconds
    double speed = 1;
    std::optional<QList<SpeedPoint>> speedCurve;

    friend bool operator==(const MediaRef&, const MediaRef&) = default;
};

} // namespace tx
