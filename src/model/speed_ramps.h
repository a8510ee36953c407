// The built-in speed ramp presets and the rules every reader of a ramp goes through. Pure
// functions, callable from any thread.
#pragma once

#include "model/speed_point.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace tx {

struct SpeedRamps {
    struct Preset {
        QString id;
        QString name;
        QString blurb;
        QList<SpeedPoint> points;
    };

    static constexpr double minMul = 0.05;
    static constexpr double maxMul = 20;

    // The six presets in menu order.
    static const QList<Preset>& presets();
    static QList<SpeedPoint> p(std::initializer_list<std::pair<double, double>> xs);
    // Clamps (NaN to the lower bound), sorts stably by x and pads to start at x 0 and end at x 1;
    // an empty ramp becomes flat (0, 1), (1, 1).
    static QList<SpeedPoint> normalized(const QList<SpeedPoint>& points);
    // Name of the preset whose points equal these exactly, else "Custom ramp"; none for none.
    static std::optional<QString> name(const std::optional<QList<SpeedPoint>>& points);
};

} // namespace tx
