// The small values every Auto Reframe step passes around: the four shapes offered for a reframed
// copy of a sequence (with the rule that turns the current frame size into each shape's size),
// the settings of one run and the three camera temperaments with their tuning. Plain values; any
// thread.
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tx {

struct ProjectSettings;

struct ReframeShape {
    enum Case { vertical, square, portrait, wide };
    Case value = vertical;

    // vertical, square, portrait, wide: the order of every menu and picker.
    static QList<ReframeShape> allCases();
    // Exactly the four raw values; anything else gives none.
    static std::optional<ReframeShape> fromRawValue(const QString& raw);

    QString id() const; // the raw value, "vertical"
    QString label() const; // "Vertical 9:16"
    QString hint() const; // "TikTok, Reels, Shorts, Stories"
    // (width, height) in pixels for the current frame: s is its shorter side (at least 2), the
    // longer side of a tall or wide shape is s × 16 / 9 (s × 5 / 4 for portrait) rounded to an
    // even number.
    std::pair<int, int> size(const ProjectSettings& settings) const;

    friend bool operator==(const ReframeShape&, const ReframeShape&) = default;
};

struct ReframeOptions {
    struct Follow {
        enum Case { calm, normal, lively };
        Case value = normal;

        struct Tuning {
            double dead; // dead zone, share of the frame's width (or height) on that axis
            double gain; // share of the remaining distance covered per analysed frame while moving
            double speed; // top speed, frame widths (or heights) per second
        };

        static QList<Follow> allCases();
        static std::optional<Follow> fromRawValue(const QString& raw);
        QString id() const;
        QString label() const;
        Tuning tuning() const;

        friend bool operator==(const Follow&, const Follow&) = default;
    };

    double zoom = 1.0; // extra zoom on top of the covering zoom; below 1 acts as 1
    Follow follow {};
    double step = 1.0 / 3; // seconds between analysed frames

    friend bool operator==(const ReframeOptions&, const ReframeOptions&) = default;
};

} // namespace tx
