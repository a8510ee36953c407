/*
 * Numbers successive presses by comparing each one with the press before it.
 */
#include "ui/kit/click_counter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <cmath>

namespace tx {

ClickCounter::ClickCounter()
    : ClickCounter(QGuiApplication::styleHints()->mouseDoubleClickInterval(),
        QGuiApplication::styleHints()->mouseDoubleClickDistance())
{
}

ClickCounter::ClickCounter(int intervalMs, double distance)
    : intervalMs_(intervalMs)
    , distance_(distance)
{
}

int ClickCounter::press(unsigned long long timestampMs, QPointF position)
{
    // The order test comes first because the subtraction is unsigned: a timestamp earlier than the
    // last would wrap to a huge gap. Both limits are inclusive.
    const bool continues = last_ && timestampMs >= last_->timestampMs
        && timestampMs - last_->timestampMs <= static_cast<unsigned long long>(intervalMs_)
        && std::hypot(position.x() - last_->position.x(), position.y() - last_->position.y()) <= distance_;
    count_ = continues ? count_ + 1 : 1;
    // Stored for every press, so a long series is measured from press to press, not from its
    // first.
    last_ = Press {timestampMs, position};
    return count_;
}

int ClickCounter::press(const QMouseEvent& event)
{
    return press(event.timestamp(), event.globalPosition());
}

} // namespace tx
