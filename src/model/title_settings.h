// The look of a title clip. Sizes are pixels of the project frame.
#pragma once

#include "model/rgba.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tx {

struct TitleSettings {
    QString text = QStringLiteral("TITLE");
    QString font
        = QStringLiteral("Unbounded"); // stored family name, mapped to an installed font at render time
    double size = 120;
    double weight = 0.8; // 0 light .. 1 heavy
    RGBA color {1, 1, 1, 1};
    double outline = 0;
    double shadow = 0.5;
    std::int64_t align = 1; // 0 left, 1 centre, 2 right; out-of-range values clamp at render time
    std::optional<RGBA> background;

    friend bool operator==(const TitleSettings&, const TitleSettings&) = default;
};

} // namespace tx
