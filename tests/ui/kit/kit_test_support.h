// Helpers for the kit's widget tests: synthetic mouse input with chosen timestamps, and colour
// comparison of pixels sampled from grab().
#pragma once

#include "ui/theme/look.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tx::test {

inline void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, quint64 timestampMs = 0,
    Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
        Qt::NoModifier);
    e.setTimestamp(timestampMs);
    QApplication::sendEvent(w, &e);
}

// A press and release at pos; timestamps let a test decide whether clicks pair up.
inline void click(QWidget* w, QPointF pos, quint64 timestampMs = 0)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, timestampMs);
    sendMouse(w, QEvent::MouseButtonRelease, pos, timestampMs);
}

inline QImage grabImage(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline ::testing::AssertionResult sameColour(QColor actual, QColor expected, int tolerance = 2)
{
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    if (std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance
        && std::abs(a.blue() - e.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "colour " << a.name().toStdString() << " is not " << e.name().toStdString();
}

// Every built-in look and the hidden one.
inline QList<Look> everyLook()
{
    QList<Look> looks = Look::builtIn();
    looks.append(Look::rainbow());
    return looks;
}

} // namespace tx::test
