#include "render/title_fonts.h"

#include "model/title_settings.h"

#include <QFontDatabase>
#include <algorithm>
#include <array>
#include <initializer_list>

namespace tx::TitleFonts {

namespace {

struct Fallback {
    const char* stored;
    std::initializer_list<const char*> standIns; // first installed one wins
};

// Families the design names that a Linux system usually lacks, with look-alikes that the install
// step provides (URW base 35, DejaVu).
const std::array<Fallback, 13> kFallbacks {{
    {"Helvetica Neue", {"Nimbus Sans", "DejaVu Sans"}},
    {"Helvetica", {"Nimbus Sans", "DejaVu Sans"}},
    {"Avenir Next", {"URW Gothic", "Nimbus Sans", "DejaVu Sans"}},
    {"Futura", {"URW Gothic", "DejaVu Sans"}},
    {"Impact", {"Nimbus Sans Narrow", "DejaVu Sans Condensed", "DejaVu Sans"}},
    {"Georgia", {"C059", "DejaVu Serif"}},
    {"Menlo", {"DejaVu Sans Mono", "Nimbus Mono PS"}},
    {"Didot", {"Nimbus Roman", "DejaVu Serif"}},
    {"Copperplate", {"URW Bookman", "Nimbus Roman", "DejaVu Serif"}},
    {"Times New Roman", {"Nimbus Roman", "DejaVu Serif"}},
    {"Palatino", {"P052", "DejaVu Serif"}},
    {"Courier", {"Nimbus Mono PS", "DejaVu Sans Mono"}},
    {"Arial", {"Nimbus Sans", "DejaVu Sans"}},
}};

// The design's weight scale (0 light .. 1 heavy) on Qt's 100..900: 1.2 w - 0.6 gives -0.6 .. 0.6
// around regular, which runs from thin to heavy.
int qtWeight(double weight)
{
    const double w = std::clamp(1.2 * weight - 0.6, -1.0, 1.0);
    return std::clamp(int(std::lround(400 + w * (w < 0 ? 500 : 833))), 100, 900);
}

} // namespace

std::optional<QString> installedFamily(const QString& stored)
{
    if (!stored.isEmpty() && QFontDatabase::hasFamily(stored))
        return stored;
    for (const Fallback& f : kFallbacks) {
        if (stored.compare(QLatin1String(f.stored), Qt::CaseInsensitive) != 0)
            continue;
        for (const char* family : f.standIns)
            if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
                return QString::fromLatin1(family);
    }
    return std::nullopt;
}

QFont font(const TitleSettings& title)
{
    QFont f;
    if (const std::optional<QString> family = installedFamily(title.font)) {
        f = QFont(*family);
    } else {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setWeight(QFont::Weight(qtWeight(title.weight)));
    }
    f.setPointSizeF(std::max(title.size, 1.0));
    if (title.weight > 0.65)
        f.setBold(true);
    return f;
}

} // namespace tx::TitleFonts
