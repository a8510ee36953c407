#include "tools/captions/caption_style.h"

#include "platform/sys/defaults.h"

#include <algorithm>
#include <cmath>

namespace tx::Captions {

QString rawValue(Mode mode)
{
    switch (mode) {
    case Mode::karaoke:
        return QStringLiteral("karaoke");
    case Mode::words:
        return QStringLiteral("words");
    case Mode::lines:
        break;
    }
    return QStringLiteral("lines");
}

std::optional<Mode> modeFromRaw(const QString& raw)
{
    for (Mode m : allModes())
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

QString label(Mode mode)
{
    switch (mode) {
    case Mode::karaoke:
        return QStringLiteral("Lines, with each word lighting up as it's spoken");
    case Mode::words:
        return QStringLiteral("One word at a time (pop)");
    case Mode::lines:
        break;
    }
    return QStringLiteral("Whole lines");
}

QList<Mode> allModes()
{
    return {Mode::lines, Mode::karaoke, Mode::words};
}

RGBA rgb(unsigned hex, double alpha)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

double roundHalfAway(double v)
{
    return std::round(v); // std::round rounds halves away from zero
}

double Style::pixelSize(SizeD frame) const
{
    return size * std::min(frame.width, frame.height) / 1080;
}

int Style::lineLimit(SizeD frame) const
{
    const double f = font == u"Unbounded" ? 0.72 : 0.56;
    const double c = pixelSize(frame) * f;
    const int n = int(frame.width * 0.86 / std::max(c, 1.0));
    return std::max(std::min(maxChars, n), 8);
}

double Style::yOffset(SizeD frame) const
{
    return frame.height * y;
}

TitleSettings Style::settings(const QString& text, SizeD frame) const
{
    TitleSettings t;
    t.text = uppercase ? text.toUpper() : text;
    t.font = font;
    t.size = roundHalfAway(pixelSize(frame));
    t.weight = weight;
    t.color = color;
    t.outline = outline;
    t.shadow = shadow;
    t.align = align;
    t.background = background;
    return t;
}

TitleSettings Style::highlightSettings(const TitleSettings& b) const
{
    TitleSettings t = b;
    t.shadow = 0;
    if (highlightBox) {
        t.background = RGBA {highlight.r, highlight.g, highlight.b, 1};
        t.outline = 0;
        const double luminance = 0.2126 * highlight.r + 0.7152 * highlight.g + 0.0722 * highlight.b;
        t.color = luminance > 0.55 ? RGBA {0.02, 0.02, 0.03, 1} : RGBA {1, 1, 1, 1};
    } else {
        t.color = highlight;
        t.outline = b.outline;
        t.background.reset();
    }
    return t;
}

const QList<Style>& styles()
{
    static const QList<Style> all = [] {
        using M = Mode;
        auto make = [](const char* id, const char* name, const char* font, double size, double weight,
                        RGBA color, double outline, double shadow, std::optional<RGBA> background, int align,
                        double y, RGBA highlight, bool box, bool upper, bool pop, int maxChars, M suggested) {
            return Style {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(font), size,
                weight, color, outline, shadow, background, align, y, highlight, box, upper, pop, maxChars,
                suggested};
        };
        return QList<Style> {
            make("clean", "Clean White", "Manrope", 54, 0.8, white, 0, 0.9, std::nullopt, 1, -0.36,
                rgb(0xFFD23A), false, false, false, 32, M::lines),
            make("yellow", "Bold Yellow", "Unbounded", 50, 0.9, rgb(0xFFD400), 3, 0.6, std::nullopt, 1, -0.36,
                white, false, false, false, 26, M::lines),
            make("boxed", "Boxed Black", "Manrope", 50, 0.75, white, 0, 0, RGBA {0, 0, 0, 0.72}, 1, -0.37,
                rgb(0xFFAE2E), true, false, false, 32, M::lines),
            make("tiktok", "TikTok Pop", "Unbounded", 66, 0.95, white, 5, 0.4, std::nullopt, 1, -0.14,
                rgb(0x39FF6A), false, true, true, 18, M::karaoke),
            make("karaoke", "Karaoke", "Manrope", 60, 0.9, white, 3, 0.5, std::nullopt, 1, -0.33,
                rgb(0x3FD0FF), false, false, false, 28, M::karaoke),
            make("lower", "Lower Third", "Manrope", 46, 0.8, white, 0, 0, RGBA {0.03, 0.04, 0.07, 0.82}, 0,
                -0.33, rgb(0xFFAE2E), true, false, false, 36, M::lines),
            make("bigcenter", "Big Center", "Unbounded", 92, 0.95, white, 4, 0.7, std::nullopt, 1, 0,
                rgb(0xFFD23A), false, true, true, 14, M::words),
            make("film", "Subtitle Film", "Georgia", 48, 0.5, rgb(0xFFF6D8), 0, 1, std::nullopt, 1, -0.4,
                rgb(0xFFD23A), false, false, false, 40, M::lines),
            make("neon", "Neon Pink", "Unbounded", 56, 0.9, rgb(0xFF4FD8), 2, 1, std::nullopt, 1, -0.34,
                rgb(0x8FF7FF), false, false, true, 24, M::karaoke),
            make("typewriter", "Typewriter", "Menlo", 42, 0.5, white, 0, 0, RGBA {0.05, 0.05, 0.05, 0.85}, 1,
                -0.38, rgb(0xFF4757), true, false, false, 34, M::lines),
        };
    }();
    return all;
}

const Style& style(const QString& id)
{
    for (const Style& s : styles())
        if (s.id == id)
            return s;
    return styles().front();
}

QString lastStyleID(const Defaults& defaults)
{
    return defaults.string(lastStyleKey).value_or(QStringLiteral("clean"));
}

void setLastStyleID(Defaults& defaults, const QString& id)
{
    defaults.setString(lastStyleKey, id);
}

} // namespace tx::Captions
