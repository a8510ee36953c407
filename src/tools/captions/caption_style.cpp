/*
 * Turns a caption look and a frame size into the title settings a caption clip is drawn with. The
 * looks sit in one constant list. style() finds one by the identifier that lastStyleID() reads
 * from the user defaults, and the look's own methods then scale its 1080-based numbers to the real
 * frame. settings() gives the whole caption, and highlightSettings() takes that result and derives
 * the spoken word's version from it. Modes travel as short strings through rawValue() and
 * modeFromRaw(), which must stay inverse to each other.
 */
#include "tools/captions/caption_style.h"

#include "platform/sys/defaults.h"

#include <algorithm>
#include <cmath>

namespace tx::Captions {

QString rawValue(Mode mode)
{
    // No default case, so that a compiler can warn when a new mode is not handled here.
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
    // Searches allModes() by exact text, case included, so a mode absent from that list could be
    // written but not read back.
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
    // Bits above the lowest 24 are ignored. 0xFFD400 gives red 255/255 = 1, green 212/255 = 0.83
    // and blue 0.
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

double roundHalfAway(double v)
{
    return std::round(v); // std::round rounds halves away from zero
}

double Style::pixelSize(SizeD frame) const
{
    // The shorter side sets the scale, so a look is equally large in portrait and landscape: size
    // 54 stays 54 at both 1920x1080 and 1080x1920, and becomes 108 at 3840x2160.
    return size * std::min(frame.width, frame.height) / 1080;
}

int Style::lineLimit(SizeD frame) const
{
    // Estimated average character width as a share of the type size; Unbounded is counted as a
    // wider face than the others.
    const double f = font == u"Unbounded" ? 0.72 : 0.56;
    const double c = pixelSize(frame) * f;
    // Lines may fill 86% of the frame width. Size 54 at 1080x1920 gives 928.8 / 30.24, so 30
    // characters, which undercuts a maxChars of 32; at 1920x1080 54 would fit and maxChars
    // decides. The lower bound of 1 pixel avoids a division by zero for a look of size 0.
    const int n = int(frame.width * 0.86 / std::max(c, 1.0));
    // The floor of 8 is applied last, so it wins even over a smaller maxChars.
    return std::max(std::min(maxChars, n), 8);
}

double Style::yOffset(SizeD frame) const
{
    return frame.height * y;
}

TitleSettings Style::settings(const QString& text, SizeD frame) const
{
    // The vertical position is not part of the title settings; it has to be taken from yOffset()
    // separately.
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
    // Starting from the caption's own settings keeps the text, font, size, weight and alignment
    // equal, so the highlighted word matches the caption's lettering.
    TitleSettings t = b;
    t.shadow = 0;
    if (highlightBox) {
        t.background = RGBA {highlight.r, highlight.g, highlight.b, 1};
        t.outline = 0;
        // The weights are the Rec. 709 ones, applied to the stored values as they are. The
        // highlight 0xFFAE2E comes to about 0.71 and gets near-black text; 0xFF4757 comes to about
        // 0.44 and gets white.
        const double luminance = 0.2126 * highlight.r + 0.7152 * highlight.g + 0.0722 * highlight.b;
        t.color = luminance > 0.55 ? RGBA {0.02, 0.02, 0.03, 1} : RGBA {1, 1, 1, 1};
    } else {
        t.color = highlight;
        t.outline = b.outline;
        // Drops the caption's background from the word, which is marked by colour alone in this
        // branch.
        t.background.reset();
    }
    return t;
}

// Each look names only what differs from a look's defaults.
const QList<Style>& styles()
{
    // Built once, on first use, and never changed, so references into it stay valid. The first
    // entry is what style() falls back to, so the order matters. The identifiers are stored in the
    // user defaults: renaming one makes a stored choice fall back to the first look. Designated
    // initialisers must follow the order of the fields in Style.
    static const QList<Style> all {
        {.id = "clean", .name = "Clean White", .size = 54, .weight = 0.8, .shadow = 0.9, .y = -0.36},
        {.id = "yellow",
            .name = "Bold Yellow",
            .font = "Unbounded",
            .size = 50,
            .weight = 0.9,
            .color = rgb(0xFFD400),
            .outline = 3,
            .shadow = 0.6,
            .y = -0.36,
            .highlight = white,
            .maxChars = 26},
        {.id = "boxed",
            .name = "Boxed Black",
            .size = 50,
            .weight = 0.75,
            .background = RGBA {0, 0, 0, 0.72},
            .y = -0.37,
            .highlight = rgb(0xFFAE2E),
            .highlightBox = true},
        {.id = "tiktok",
            .name = "TikTok Pop",
            .font = "Unbounded",
            .size = 66,
            .weight = 0.95,
            .outline = 5,
            .shadow = 0.4,
            .y = -0.14,
            .highlight = rgb(0x39FF6A),
            .uppercase = true,
            .pop = true,
            .maxChars = 18,
            .suggested = Mode::karaoke},
        {.id = "karaoke",
            .name = "Karaoke",
            .size = 60,
            .weight = 0.9,
            .outline = 3,
            .shadow = 0.5,
            .y = -0.33,
            .highlight = rgb(0x3FD0FF),
            .maxChars = 28,
            .suggested = Mode::karaoke},
        {.id = "lower",
            .name = "Lower Third",
            .size = 46,
            .weight = 0.8,
            .background = RGBA {0.03, 0.04, 0.07, 0.82},
            .align = 0,
            .y = -0.33,
            .highlight = rgb(0xFFAE2E),
            .highlightBox = true,
            .maxChars = 36},
        {.id = "bigcenter",
            .name = "Big Center",
            .font = "Unbounded",
            .size = 92,
            .weight = 0.95,
            .outline = 4,
            .shadow = 0.7,
            .uppercase = true,
            .pop = true,
            .maxChars = 14,
            .suggested = Mode::words},
        {.id = "film",
            .name = "Subtitle Film",
            .font = "Georgia",
            .size = 48,
            .weight = 0.5,
            .color = rgb(0xFFF6D8),
            .shadow = 1,
            .y = -0.4,
            .maxChars = 40},
        {.id = "neon",
            .name = "Neon Pink",
            .font = "Unbounded",
            .size = 56,
            .weight = 0.9,
            .color = rgb(0xFF4FD8),
            .outline = 2,
            .shadow = 1,
            .y = -0.34,
            .highlight = rgb(0x8FF7FF),
            .pop = true,
            .maxChars = 24,
            .suggested = Mode::karaoke},
        {.id = "typewriter",
            .name = "Typewriter",
            .font = "Menlo",
            .size = 42,
            .weight = 0.5,
            .background = RGBA {0.05, 0.05, 0.05, 0.85},
            .y = -0.38,
            .highlight = rgb(0xFF4757),
            .highlightBox = true,
            .maxChars = 34},
    };
    return all;
}

const Style& style(const QString& id)
{
    // The result refers to an entry of the static list, so callers may keep the reference.
    for (const Style& s : styles())
        if (s.id == id)
            return s;
    return styles().front();
}

QString lastStyleID(const Defaults& defaults)
{
    // The stored text is not checked against the list here; an identifier that no longer exists is
    // resolved by style().
    return defaults.string(lastStyleKey).value_or(QStringLiteral("clean"));
}

void setLastStyleID(Defaults& defaults, const QString& id)
{
    defaults.setString(lastStyleKey, id);
}

} // namespace tx::Captions
