// A user's own colour theme: a name, nine colour numbers and a light switch. The full interface
// Look is derived from them by fixed mixing rules on every read; nothing is cached.
#pragma once

#include "ui/theme/look.h"

#include <QString>
#include <cstdint>

namespace tx {

struct CustomTheme {
    QString id = freshId();
    QString name = QStringLiteral("My Theme");
    std::uint32_t background = 0x070A12;
    std::uint32_t panels = 0x1B2130;
    std::uint32_t text = 0xEEF2F8;
    std::uint32_t accent = 0xFFAE2E;
    std::uint32_t accent2 = 0x3FD0FF;
    std::uint32_t timecode = 0xFFAE2E;
    std::uint32_t video = 0x2F7FB8;
    std::uint32_t audio = 0x2F9E6A;
    std::uint32_t titles = 0xB07A1F;
    bool light = false;

    // "custom-" and eight lower-case hexadecimal digits of a new random UUID.
    static QString freshId();

    Look look() const;

    friend bool operator==(const CustomTheme&, const CustomTheme&) = default;
};

} // namespace tx
