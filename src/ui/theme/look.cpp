/*
 * Holds the fixed looks and resolves a look id to a Look. Each fixed look is built by make() from
 * a table of colour numbers on its first use and then shared by reference. builtIn() collects the
 * looks offered by default, all() adds the user's themes to them, and named() searches both by id.
 * Looks of user themes are derived at each call, so a changed theme shows up the next time it is
 * asked for.
 */
#include "ui/theme/look.h"

#include "ui/theme/custom_theme.h"

namespace tx {

namespace {

// The sixteen colours of a look, in field order from bg to lcdGlass, as 0xRRGGBB.
struct Palette {
    // The tables below fill these by position, so reordering the fields silently swaps colours in
    // every look.
    std::uint32_t bg, panelTop, panelBottom, well, line, text, soft, muted, accent, accent2, video, audio,
        title, solid, lcd, lcdGlass;
};

// The defaults are the key colours and flag of a dark look. A light look has to pass all three, as
// arctic() does.
Look make(const char* id, const char* name, const Palette& p, bool carbon, std::uint32_t keyTop = 0x4A4F57,
    std::uint32_t keyBottom = 0x24272B, bool dark = true)
{
    Look l;
    l.id = QString::fromLatin1(id);
    l.name = QString::fromUtf8(name);
    l.bg = Look::c(p.bg);
    l.panelTop = Look::c(p.panelTop);
    l.panelBottom = Look::c(p.panelBottom);
    l.well = Look::c(p.well);
    l.line = Look::c(p.line);
    l.text = Look::c(p.text);
    l.soft = Look::c(p.soft);
    l.muted = Look::c(p.muted);
    l.accent = Look::c(p.accent);
    l.accent2 = Look::c(p.accent2);
    l.video = Look::c(p.video);
    l.audio = Look::c(p.audio);
    l.title = Look::c(p.title);
    l.solid = Look::c(p.solid);
    l.lcd = Look::c(p.lcd);
    l.lcdGlass = Look::c(p.lcdGlass);
    l.carbon = carbon;
    l.keyTop = Look::c(keyTop);
    l.keyBottom = Look::c(keyBottom);
    l.dark = dark;
    return l;
}

} // namespace

// Splits the number by shifting: 0xFFAE2E gives 255, 174 and 46, each divided by 255. Bits above
// 23 are masked away, so an alpha byte in the number has no effect; opacity comes from the second
// argument.
QColor Look::c(std::uint32_t rgb, double opacity)
{
    return QColor::fromRgbF(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
        float(rgb & 0xFF) / 255.0f, float(opacity));
}

const Look& Look::studio()
{
    // A function-local static is built at the first call, so other statics such as the list in
    // builtIn() can use it without depending on initialisation order. This look is also the answer
    // of named() for unknown ids.
    static const Look l = make("studio", "Studio",
        {0x070A12, 0x1B2130, 0x0F141F, 0x090C14, 0x1F2A40, 0xEEF2F8, 0xC9D2E0, 0x8A96AB, 0xFFAE2E, 0x3FD0FF,
            0x2F7FB8, 0x2F9E6A, 0xB07A1F, 0x6B5BB5, 0xFFAE2E, 0x1A1206},
        false);
    return l;
}

const Look& Look::carbonLook()
{
    // The only look here that sets the carbon flag; user themes have it off as well.
    static const Look l = make("carbon", "Carbon",
        {0x111214, 0x26272A, 0x161719, 0x0C0C0D, 0x3A3C42, 0xF2F3F5, 0xCFD2D8, 0xA2A7B0, 0xE8EBEF, 0x9AA5B5,
            0x56627A, 0x4F6E5E, 0x8A7650, 0x6A6280, 0x8FE3FF, 0x07131A},
        true);
    return l;
}

const Look& Look::crimson()
{
    static const Look l = make("crimson", "Crimson",
        {0x0C0507, 0x2B1418, 0x170A0E, 0x0A0405, 0x3A1A22, 0xF8EEF0, 0xE3C9CD, 0xB39197, 0xFF4757, 0xFFB0A8,
            0x8F2F3D, 0x7A4F3A, 0xB5683A, 0x6B3B5E, 0xFF7A7A, 0x170606},
        false);
    return l;
}

const Look& Look::ice()
{
    static const Look l = make("ice", "Ice Blue",
        {0x06111B, 0x13283B, 0x0B1B2A, 0x050D15, 0x1D3A52, 0xEEF7FD, 0xC6DCEC, 0x8FB0C8, 0x59C2FF, 0xC4ECFF,
            0x2A6C9A, 0x2C8578, 0x5A7FA8, 0x4B5D9A, 0x8FE3FF, 0x061520},
        false);
    return l;
}

const Look& Look::goldRush()
{
    static const Look l = make("gold", "Gold Rush",
        {0x0D0A04, 0x2A2210, 0x171207, 0x0B0903, 0x3A2F14, 0xFBF3DF, 0xE8D9B3, 0xB3A37C, 0xFFC83D, 0xFFE7A3,
            0x9C7A22, 0x6F7A2A, 0xC4932B, 0x7A5B2E, 0xFFC83D, 0x160F02},
        false);
    return l;
}

const Look& Look::midnight()
{
    static const Look l = make("midnight", "Midnight Purple",
        {0x0A0612, 0x221836, 0x130C21, 0x08050F, 0x2E2148, 0xF3EEFC, 0xD6CAF0, 0x9D8FBF, 0xB57BFF, 0x7BE0FF,
            0x5B3EA8, 0x3E7A8F, 0x9A5BB8, 0x6B4F9E, 0xC9A3FF, 0x0E0618},
        false);
    return l;
}

const Look& Look::forest()
{
    static const Look l = make("forest", "Forest",
        {0x050C07, 0x14281A, 0x0B1A0F, 0x040A05, 0x1C3A24, 0xEEF8F0, 0xC6E2CC, 0x8DB497, 0x6EE08A, 0xD4F27A,
            0x2E7A4A, 0x4F8A2E, 0x8A8A2E, 0x3E6B5B, 0x8CF5A8, 0x041208},
        false);
    return l;
}

const Look& Look::sunset()
{
    static const Look l = make("sunset", "Sunset Orange",
        {0x120704, 0x34190F, 0x1E0D07, 0x0E0503, 0x48231A, 0xFFF0E8, 0xF2CDB9, 0xC2917A, 0xFF7A2E, 0xFFC36B,
            0xB34E24, 0x9A6A2A, 0xD18A2E, 0x8F3E5B, 0xFF9A5A, 0x180803},
        false);
    return l;
}

const Look& Look::matrix()
{
    static const Look l = make("matrix", "Matrix Green",
        {0x000400, 0x061A08, 0x020C03, 0x000300, 0x0D2A10, 0xC8FFD0, 0x8EF0A0, 0x4FAE62, 0x2BFF5E, 0xA6FFB8,
            0x13612A, 0x1F4F1F, 0x3A7A2A, 0x1D4A3A, 0x39FF6A, 0x000A02},
        false);
    return l;
}

const Look& Look::roseGold()
{
    static const Look l = make("rose", "Rose Gold",
        {0x110A0B, 0x2F2023, 0x1B1214, 0x0D0809, 0x46303A, 0xFFF2F2, 0xF1D3D0, 0xC49C99, 0xF2A490, 0xFFD7C2,
            0x9A5A5F, 0x8A6A5A, 0xC28A6A, 0x8A5A7A, 0xFFB8A4, 0x160A09},
        false);
    return l;
}

const Look& Look::blackout()
{
    static const Look l = make("blackout", "Blackout",
        {0x000000, 0x0C0C0C, 0x050505, 0x000000, 0x1C1C1C, 0xF5F5F5, 0xC8C8C8, 0x909090, 0xFFFFFF, 0xBDBDBD,
            0x3A3A3A, 0x2E2E2E, 0x4A4A4A, 0x333333, 0xFF3B30, 0x0A0000},
        false);
    return l;
}

const Look& Look::arctic()
{
    // The one light look of the set, hence its own pale key colours and dark = false.
    static const Look l = make("arctic", "Arctic White",
        {0xDFE4EA, 0xFFFFFF, 0xEEF1F5, 0xD9DFE7, 0xC3CBD6, 0x121822, 0x2D3747, 0x566273, 0x0A7CFF, 0x00A3A3,
            0x5B93C9, 0x5BAB86, 0xD19A3E, 0x8A7AD1, 0x0057C2, 0xEAF3FF},
        false, 0xFFFFFF, 0xDDE2E9, false);
    return l;
}

const Look& Look::rainbow()
{
    // Kept out of builtIn(), so all() does not list it; named() still finds it by its id.
    static const Look l = make("rainbow", "Zephyrn Rainbow",
        {0x0B0614, 0x24123A, 0x140A24, 0x08040F, 0x5A2A8A, 0xFDF6FF, 0xFFD6F5, 0xB8A2D9, 0xFF3FA4, 0x3FFFD2,
            0xFF4D4D, 0x2FD36A, 0xFFB32E, 0x3F8CFF, 0xFFF04A, 0x1A0A26},
        false);
    return l;
}

const QList<Look>& Look::builtIn()
{
    // This order is the one all() returns. A new look must be added here to be listed, and also to
    // be found by named() unless it gets a branch there.
    static const QList<Look> list {studio(), carbonLook(), crimson(), ice(), goldRush(), midnight(), forest(),
        sunset(), matrix(), roseGold(), blackout(), arctic()};
    return list;
}

QList<Look> Look::all(const QList<CustomTheme>& customs)
{
    // A copy, so appending leaves the shared list unchanged. The user's themes follow the fixed
    // looks in their stored order.
    QList<Look> list = builtIn();
    for (const CustomTheme& theme : customs)
        list.append(theme.look());
    return list;
}

// Searches the fixed looks first, so a user theme with an id such as "studio" would never be
// reached. The result is returned by value because a user theme's look exists only as a temporary.
Look Look::named(const QString& id, const QList<CustomTheme>& customs)
{
    for (const Look& l : builtIn())
        if (l.id == id)
            return l;
    for (const CustomTheme& theme : customs)
        if (theme.id == id)
            return theme.look();
    // Checked after the user's themes, so one with this id would win over it.
    if (rainbow().id == id)
        return rainbow();
    // An id that matches nothing, for example that of a deleted theme, still gives a usable look.
    return studio();
}

} // namespace tx
