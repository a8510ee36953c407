// How a collage is drawn and what it adds: gap, border, rounded corners, the background clip, the
// sound and the picture-in-picture corner. The style of the last collage made is remembered in the
// user defaults as one JSON object written in field order; a missing key or a value of the wrong
// type gives the whole default style. Main thread.
#pragma once

#include "media/logo_overlay.h"
#include "model/rgba.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tx {

class Defaults;

struct CollageStyle {
    static inline const QString defaultsKey = QStringLiteral("tx.collageStyle");

    double gap = 12; // pixels of the render size, between boxes and around the frame
    double border = 0; // pixels; drawn above 0.5
    RGBA borderColor {1, 1, 1, 1};
    double corner = 0; // pixels; rounded above 0.5
    bool background = true; // a colour clip behind the boxes (never for picture in picture)
    RGBA backgroundColor {0.06, 0.06, 0.07, 1};
    bool soundFromFirstOnly = true;
    QString pipCorner = QStringLiteral("Top right"); // a corner's display name

    // The corner named by pipCorner; the top right for any other text.
    LogoCorner pipCornerValue() const;

    // The JSON object in field order; none when a number cannot be written (not finite).
    static std::optional<QByteArray> encode(const CollageStyle& style);
    // Every key must be there with a value of its type; none otherwise.
    static std::optional<CollageStyle> decode(const QByteArray& data);

    // The remembered style, or the default one when there is none or it cannot be read.
    static CollageStyle saved(const Defaults& defaults);
    static CollageStyle saved();
    // Replaces the remembered style; an unwritable style leaves the old one.
    static void setSaved(const CollageStyle& style, Defaults& defaults);
    static void setSaved(const CollageStyle& style);

    friend bool operator==(const CollageStyle&, const CollageStyle&) = default;
};

} // namespace tx
