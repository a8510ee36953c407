/*
 * Holds the fixed tables of the cover maker, meaning output sizes, title styles, placements and
 * templates, and turns styles and placements into text and back. Sizes and templates are built on
 * first use and handed out by reference. Reading text back compares it with rawValue for each
 * entry of allCases, so the two must be kept in step. A template reaches a design through apply,
 * which overwrites the look but spares the user's own words.
 */
#include "tools/cover/cover_design.h"

#include <tuple>

namespace tx {

const QList<CoverSize>& CoverSizes::all()
{
    // The first row is also byID's fallback, and writeAll exports in this order. The last text of
    // a row becomes part of a file name, so it has a plain x where the label has a multiplication
    // sign.
    static const QList<CoverSize> sizes {
        {QStringLiteral("yt"), QStringLiteral("YouTube thumbnail (1280 \u00D7 720)"), 1280, 720,
            QStringLiteral("YouTube 1280x720")},
        {QStringLiteral("tall"), QStringLiteral("Shorts / TikTok / Reels (1080 \u00D7 1920)"), 1080, 1920,
            QStringLiteral("Shorts TikTok Reels 1080x1920")},
        {QStringLiteral("igsq"), QStringLiteral("Instagram square (1080 \u00D7 1080)"), 1080, 1080,
            QStringLiteral("Instagram Square 1080x1080")},
        {QStringLiteral("igpt"), QStringLiteral("Instagram portrait (1080 \u00D7 1350)"), 1080, 1350,
            QStringLiteral("Instagram Portrait 1080x1350")},
        {QStringLiteral("fb"), QStringLiteral("Facebook (1200 \u00D7 630)"), 1200, 630,
            QStringLiteral("Facebook 1200x630")},
        {QStringLiteral("x"), QStringLiteral("X / Twitter (1600 \u00D7 900)"), 1600, 900,
            QStringLiteral("X Twitter 1600x900")},
    };
    return sizes;
}

// The reference stays valid because the list is static. Matching is case-sensitive, so "YT" gets
// the first size by fallback and not by match.
const CoverSize& CoverSizes::byID(const QString& id)
{
    for (const CoverSize& s : all())
        if (s.id == id)
            return s;
    return all().front();
}

// Set up during static initialisation, so static initialisers in other source files must not rely
// on it being filled.
const QList<CoverTitleStyle> CoverTitleStyles::allCases {CoverTitleStyle::bold, CoverTitleStyle::release,
    CoverTitleStyle::vlog, CoverTitleStyle::gaming, CoverTitleStyle::minimal};

// These texts are what fromRawValue accepts; changing one makes text stored under the old spelling
// unreadable.
QString CoverTitleStyles::rawValue(CoverTitleStyle style)
{
    switch (style) {
    case CoverTitleStyle::bold:
        return QStringLiteral("bold");
    case CoverTitleStyle::release:
        return QStringLiteral("release");
    case CoverTitleStyle::vlog:
        return QStringLiteral("vlog");
    case CoverTitleStyle::gaming:
        return QStringLiteral("gaming");
    case CoverTitleStyle::minimal:
        return QStringLiteral("minimal");
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new style is not handled.
    return {};
}

// Labels are never parsed back, so they can be reworded freely, unlike the raw values.
QString CoverTitleStyles::name(CoverTitleStyle style)
{
    switch (style) {
    case CoverTitleStyle::bold:
        return QStringLiteral("Big & bold (outlined)");
    case CoverTitleStyle::release:
        return QStringLiteral("Poster (spaced letters)");
    case CoverTitleStyle::vlog:
        return QStringLiteral("Highlight boxes");
    case CoverTitleStyle::gaming:
        return QStringLiteral("Glow & tilt");
    case CoverTitleStyle::minimal:
        return QStringLiteral("Clean & light");
    }
    return {};
}

// A style missing from allCases cannot be read back, even if rawValue knows it.
std::optional<CoverTitleStyle> CoverTitleStyles::fromRawValue(const QString& text)
{
    for (CoverTitleStyle s : allCases)
        if (rawValue(s) == text)
            return s;
    return std::nullopt;
}

const QList<CoverPlacement> CoverPlacements::allCases {
    CoverPlacement::top, CoverPlacement::middle, CoverPlacement::bottom};

// The label doubles as the key here, so rewording it also changes what fromRawValue accepts.
QString CoverPlacements::rawValue(CoverPlacement placement)
{
    switch (placement) {
    case CoverPlacement::top:
        return QStringLiteral("Top");
    case CoverPlacement::middle:
        return QStringLiteral("Middle");
    case CoverPlacement::bottom:
        return QStringLiteral("Bottom");
    }
    return {};
}

std::optional<CoverPlacement> CoverPlacements::fromRawValue(const QString& text)
{
    for (CoverPlacement p : allCases)
        if (rawValue(p) == text)
            return p;
    return std::nullopt;
}

// Values a template does not name are written too, from its defaults: Big Bold after Music Release
// sets frame back to 0.
void CoverTemplate::apply(CoverDesign& d) const
{
    // Members are paired by position alone. Many share a type, so swapping darken and shade on one
    // side would still compile and mix up the two.
    std::tie(d.style, d.placement, d.uppercase, d.textSize, d.titleColor, d.accent)
        = std::tie(style, placement, uppercase, textSize, titleColor, accent);
    std::tie(d.darken, d.shade, d.vignette, d.pop, d.frame) = std::tie(darken, shade, vignette, pop, frame);
    if (frameColor)
        d.frameColor = *frameColor;
    // Text already there wins. Music Release fills an empty subtitle, and choosing Vlog next keeps
    // that line, since Vlog brings none.
    if (subtitle && d.subtitle.isEmpty())
        d.subtitle = *subtitle;
}

// Each template names only what differs from a template's defaults.
const QList<CoverTemplate>& CoverTemplates::all()
{
    // The designators must follow the member order of CoverTemplate or the list does not compile.
    // Big Bold names only darken, so its vignette is 0.4 and its pop 0.3.
    static const QList<CoverTemplate> templates {
        {.id = "bold",
            .name = "Big Bold",
            .icon = "textformat.size",
            .blurb = "Huge white words with a black outline. The classic YouTube look.",
            .darken = 0.08},
        {.id = "release",
            .name = "Music Release",
            .icon = "music.note",
            .blurb = "Poster style with spaced letters, a dark moody picture and a thin frame.",
            .style = CoverTitleStyle::release,
            .accent = {1, 0.68, 0.18, 1},
            .darken = 0.3,
            .shade = 0.6,
            .vignette = 0.65,
            .pop = 0.05,
            .frame = 0.012,
            .frameColor = RGBA {1, 1, 1, 0.9},
            .subtitle = "NEW SINGLE \u00B7 OUT NOW"},
        {.id = "vlog",
            .name = "Vlog",
            .icon = "person.wave.2",
            .blurb = "Friendly words on bright highlight boxes, top left.",
            .style = CoverTitleStyle::vlog,
            .placement = CoverPlacement::top,
            .uppercase = false,
            .titleColor = {0.05, 0.05, 0.07, 1},
            .accent = {1, 0.93, 0.25, 1},
            .darken = 0,
            .shade = 0.15,
            .vignette = 0.15,
            .pop = 0.25},
        {.id = "gaming",
            .name = "Gaming",
            .icon = "gamecontroller",
            .blurb = "Loud yellow letters with a coloured glow, tilted for energy. Punchy colours.",
            .style = CoverTitleStyle::gaming,
            .placement = CoverPlacement::middle,
            .textSize = 1.1,
            .titleColor = {1, 0.9, 0.1, 1},
            .accent = {1, 0.18, 0.6, 1},
            .shade = 0.3,
            .vignette = 0.55,
            .pop = 0.55},
        {.id = "minimal",
            .name = "Minimal",
            .icon = "textformat",
            .blurb = "Light, small, elegant words and a thin frame. Lets the picture speak.",
            .style = CoverTitleStyle::minimal,
            .uppercase = false,
            .accent = {1, 1, 1, 0.8},
            .shade = 0.45,
            .vignette = 0,
            .pop = 0,
            .frame = 0.008,
            .frameColor = RGBA {1, 1, 1, 0.85}},
    };
    return templates;
}

} // namespace tx
