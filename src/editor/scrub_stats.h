// Measurements of one scrub gesture, summed up in one log line when the gesture has settled.
// Times are seconds of the model's monotonic clock; an absent time is "not yet".
#pragma once

#include <QString>
#include <optional>

namespace tx {

struct ScrubStats {
    std::optional<double> began; // first drag event; absent when no gesture is measured
    std::optional<double> released; // end of the gesture
    int requests = 0; // drag events received
    int landedCount = 0; // seeks that landed since the gesture began
    double totalLag = 0; // seconds, sum of landing time minus asking time
    double worstLag = 0; // seconds
    double settle = 0; // seconds from release to the landing of the final exact seek
    bool waitingForSettle = false; // from the release until the final exact seek lands

    // Records one landed seek; ignored while no gesture is measured.
    void landed(double lag, bool exact);
    // "requests %d · pictures %d · avg %.0f ms · worst %.0f ms · settle %.0f ms · drag %.1f s"
    QString line() const;

    bool operator==(const ScrubStats&) const = default;
};

} // namespace tx
