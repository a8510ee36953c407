#include "tools/cover/cover_design.h"

namespace tx {

const QList<CoverSize>& CoverSizes::all()
{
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

const CoverSize& CoverSizes::byID(const QString& id)
{
    for (const CoverSize& s : all())
        if (s.id == id)
            return s;
    return all().front();
}

const QList<CoverTitleStyle> CoverTitleStyles::allCases {CoverTitleStyle::bold, CoverTitleStyle::release,
    CoverTitleStyle::vlog, CoverTitleStyle::gaming, CoverTitleStyle::minimal};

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
    return {};
}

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

std::optional<CoverTitleStyle> CoverTitleStyles::fromRawValue(const QString& text)
{
    for (CoverTitleStyle s : allCases)
        if (rawValue(s) == text)
            return s;
    return std::nullopt;
}

const QList<CoverPlacement> CoverPlacements::allCases {
    CoverPlacement::top, CoverPlacement::middle, CoverPlacement::bottom};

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

const QList<CoverTemplate>& CoverTemplates::all()
{
    static const QList<CoverTemplate> templates {
        {QStringLiteral("bold"), QStringLiteral("Big Bold"), QStringLiteral("textformat.size"),
            QStringLiteral("Huge white words with a black outline. The classic YouTube look."),
            [](CoverDesign& d) {
                d.style = CoverTitleStyle::bold;
                d.placement = CoverPlacement::bottom;
                d.uppercase = true;
                d.textSize = 1.0;
                d.titleColor = {1, 1, 1, 1};
                d.accent = {1, 0.84, 0.1, 1};
                d.darken = 0.08;
                d.shade = 0.55;
                d.vignette = 0.4;
                d.pop = 0.3;
                d.frame = 0;
            }},
        {QStringLiteral("release"), QStringLiteral("Music Release"), QStringLiteral("music.note"),
            QStringLiteral("Poster style with spaced letters, a dark moody picture and a thin frame."),
            [](CoverDesign& d) {
                d.style = CoverTitleStyle::release;
                d.placement = CoverPlacement::bottom;
                d.uppercase = true;
                d.textSize = 1.0;
                d.titleColor = {1, 1, 1, 1};
                d.accent = {1, 0.68, 0.18, 1};
                d.darken = 0.3;
                d.shade = 0.6;
                d.vignette = 0.65;
                d.pop = 0.05;
                d.frame = 0.012;
                d.frameColor = {1, 1, 1, 0.9};
                if (d.subtitle.isEmpty())
                    d.subtitle = QStringLiteral("NEW SINGLE \u00B7 OUT NOW");
            }},
        {QStringLiteral("vlog"), QStringLiteral("Vlog"), QStringLiteral("person.wave.2"),
            QStringLiteral("Friendly words on bright highlight boxes, top left."),
            [](CoverDesign& d) {
                d.style = CoverTitleStyle::vlog;
                d.placement = CoverPlacement::top;
                d.uppercase = false;
                d.textSize = 1.0;
                d.titleColor = {0.05, 0.05, 0.07, 1};
                d.accent = {1, 0.93, 0.25, 1};
                d.darken = 0;
                d.shade = 0.15;
                d.vignette = 0.15;
                d.pop = 0.25;
                d.frame = 0;
            }},
        {QStringLiteral("gaming"), QStringLiteral("Gaming"), QStringLiteral("gamecontroller"),
            QStringLiteral("Loud yellow letters with a coloured glow, tilted for energy. Punchy colours."),
            [](CoverDesign& d) {
                d.style = CoverTitleStyle::gaming;
                d.placement = CoverPlacement::middle;
                d.uppercase = true;
                d.textSize = 1.1;
                d.titleColor = {1, 0.9, 0.1, 1};
                d.accent = {1, 0.18, 0.6, 1};
                d.darken = 0.12;
                d.shade = 0.3;
                d.vignette = 0.55;
                d.pop = 0.55;
                d.frame = 0;
            }},
        {QStringLiteral("minimal"), QStringLiteral("Minimal"), QStringLiteral("textformat"),
            QStringLiteral("Light, small, elegant words and a thin frame. Lets the picture speak."),
            [](CoverDesign& d) {
                d.style = CoverTitleStyle::minimal;
                d.placement = CoverPlacement::bottom;
                d.uppercase = false;
                d.textSize = 1.0;
                d.titleColor = {1, 1, 1, 1};
                d.accent = {1, 1, 1, 0.8};
                d.darken = 0.12;
                d.shade = 0.45;
                d.vignette = 0;
                d.pop = 0;
                d.frame = 0.008;
                d.frameColor = {1, 1, 1, 0.85};
            }},
    };
    return templates;
}

} // namespace tx
