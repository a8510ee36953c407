// The plain values every part of the cover maker shares: the output sizes, the title styles and
// positions, the design the user edits, the ready-made templates and the picture a cover is drawn
// over. No behaviour beyond defaults, labels and the templates' changes. Any thread.
#pragma once

#include "media/logo_overlay.h"
#include "model/rgba.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <optional>

namespace tx {

struct CoverSize {
    QString id;
    QString name; // shown to the user and in the export error
    int width = 0;
    int height = 0;
    QString file; // the words naming the size in file names

    bool isTall() const { return double(height) / double(width) > 1.5; }
    friend bool operator==(const CoverSize&, const CoverSize&) = default;
};

struct CoverSizes {
    static const QList<CoverSize>& all();
    // The size with exactly this id; the first ("yt") for any other text.
    static const CoverSize& byID(const QString& id);
};

enum class CoverTitleStyle { bold, release, vlog, gaming, minimal };
enum class CoverPlacement { top, middle, bottom };

struct CoverTitleStyles {
    static const QList<CoverTitleStyle> allCases;
    static QString rawValue(CoverTitleStyle style);
    static QString name(CoverTitleStyle style);
    static std::optional<CoverTitleStyle> fromRawValue(const QString& text);
};

struct CoverPlacements {
    static const QList<CoverPlacement> allCases;
    static QString rawValue(CoverPlacement placement); // also the label
    static std::optional<CoverPlacement> fromRawValue(const QString& text);
};

struct CoverDesign {
    QString title = QStringLiteral("MY NEW VIDEO");
    QString subtitle;
    CoverTitleStyle style = CoverTitleStyle::bold;
    CoverPlacement placement = CoverPlacement::bottom;
    double textSize = 1.0; // clamped to 0.4..1.6 where used
    RGBA titleColor {1, 1, 1, 1};
    RGBA accent {1, 0.84, 0.1, 1};
    bool uppercase = true;
    double darken = 0.1;
    double shade = 0.55;
    double vignette = 0.35;
    double pop = 0.2;
    double frame = 0; // fraction of the shorter side
    RGBA frameColor {1, 1, 1, 1};
    std::optional<QUrl> sticker;
    LogoCorner stickerCorner = LogoCorner::topRight;
    double stickerSize = 0.2; // fraction of the shorter side

    friend bool operator==(const CoverDesign&, const CoverDesign&) = default;
};

// A ready-made look: the design values it sets, each defaulting to the value most templates use
// (ties go to the first template's). The title, the sticker and the size are never touched.
struct CoverTemplate {
    QString id;
    QString name;
    QString icon; // symbol name of our icon set
    QString blurb;
    CoverTitleStyle style = CoverTitleStyle::bold;
    CoverPlacement placement = CoverPlacement::bottom;
    bool uppercase = true;
    double textSize = 1.0;
    RGBA titleColor {1, 1, 1, 1};
    RGBA accent {1, 0.84, 0.1, 1};
    double darken = 0.12;
    double shade = 0.55;
    double vignette = 0.4;
    double pop = 0.3;
    double frame = 0;
    std::optional<RGBA> frameColor {}; // none: the design keeps its frame colour
    std::optional<QString> subtitle {}; // given only to a design whose subtitle is empty

    void apply(CoverDesign& design) const;
};

struct CoverTemplates {
    static const QList<CoverTemplate>& all();
};

// A frame or photo with the faces found in it, normalised (0..1, origin bottom left, y up).
struct CoverPicture {
    QImage image;
    QList<QRectF> faces;
    friend bool operator==(const CoverPicture& a, const CoverPicture& b)
    {
        return a.image.cacheKey() == b.image.cacheKey() && a.faces == b.faces;
    }
};

} // namespace tx
