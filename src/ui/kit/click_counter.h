// Our own click counter, so that a widget can tell a double click while handling the press: a
// press within the double-click interval and distance of the previous one continues the series
// (2, 3, ...), any other press starts a new one at 1. Times come from the events' timestamps, so
// tests choose them. Main thread only.
#pragma once

#include <QPointF>
#include <optional>

class QMouseEvent;

namespace tx {

class ClickCounter {
public:
    // From the platform's double-click interval and distance.
    ClickCounter();
    ClickCounter(int intervalMs, double distance);

    // Counts a press; returns its number in the series.
    int press(unsigned long long timestampMs, QPointF position);
    int press(const QMouseEvent& event);
    int count() const { return count_; }
    // The last press was a second or later click: a triple click also counts as a double click.
    bool isDoubleClick() const { return count_ >= 2; }
    void reset()
    {
        count_ = 0;
        last_.reset();
    }

private:
    struct Press {
        unsigned long long timestampMs;
        QPointF position;
    };
    int intervalMs_;
    double distance_;
    int count_ = 0;
    std::optional<Press> last_;
};

} // namespace tx
