/*
 * Keeps one constant row per blend mode and answers the lookups from that table. Going from a mode
 * to its texts is a direct index by enum value, while going from a stored string back to a mode is
 * a linear search. The list of modes is derived from the same rows, so a new mode needs an
 * enumerator and a row at the same position.
 */
#include "model/blend_mode.h"

#include <array>

namespace tx {

namespace {
struct Row {
    BlendMode mode;
    const char* raw;
    const char* label;
    const char* filter; // nullptr: source-over
};

// Row order must equal the enumerator order in the header, because row() indexes by value:
// softLight is 5 and must be the sixth row. A misplaced row would return another mode's strings.
constexpr std::array<Row, 23> rows {{
    {BlendMode::normal, "normal", "Normal", nullptr},
    {BlendMode::add, "add", "Add", "CIAdditionCompositing"},
    {BlendMode::screen, "screen", "Screen", "CIScreenBlendMode"},
    {BlendMode::multiply, "multiply", "Multiply", "CIMultiplyBlendMode"},
    {BlendMode::overlay, "overlay", "Overlay", "CIOverlayBlendMode"},
    {BlendMode::softLight, "softLight", "Soft Light", "CISoftLightBlendMode"},
    {BlendMode::hardLight, "hardLight", "Hard Light", "CIHardLightBlendMode"},
    {BlendMode::colorDodge, "colorDodge", "Color Dodge", "CIColorDodgeBlendMode"},
    {BlendMode::colorBurn, "colorBurn", "Color Burn", "CIColorBurnBlendMode"},
    {BlendMode::darken, "darken", "Darken", "CIDarkenBlendMode"},
    {BlendMode::lighten, "lighten", "Lighten", "CILightenBlendMode"},
    {BlendMode::difference, "difference", "Difference", "CIDifferenceBlendMode"},
    {BlendMode::exclusion, "exclusion", "Exclusion", "CIExclusionBlendMode"},
    {BlendMode::subtract, "subtract", "Subtract", "CISubtractBlendMode"},
    {BlendMode::divide, "divide", "Divide", "CIDivideBlendMode"},
    {BlendMode::linearDodge, "linearDodge", "Linear Dodge", "CILinearDodgeBlendMode"},
    {BlendMode::linearBurn, "linearBurn", "Linear Burn", "CILinearBurnBlendMode"},
    {BlendMode::vividLight, "vividLight", "Vivid Light", "CIVividLightBlendMode"},
    {BlendMode::pinLight, "pinLight", "Pin Light", "CIPinLightBlendMode"},
    {BlendMode::hue, "hue", "Hue", "CIHueBlendMode"},
    {BlendMode::saturation, "saturation", "Saturation", "CISaturationBlendMode"},
    {BlendMode::color, "color", "Color", "CIColorBlendMode"},
    {BlendMode::luminosity, "luminosity", "Luminosity", "CILuminosityBlendMode"},
}};

const Row& row(BlendMode mode)
{
    return rows[static_cast<std::size_t>(mode)];
}
} // namespace

QString rawValue(BlendMode mode)
{
    return QString::fromLatin1(row(mode).raw);
}

std::optional<BlendMode> blendModeFromRaw(const QString& raw)
{
    // Compares with the stored string, not the label: "softLight" matches, "Soft Light" gives
    // nullopt.
    for (const Row& r : rows)
        if (raw == QLatin1String(r.raw))
            return r.mode;
    return std::nullopt;
}

QString label(BlendMode mode)
{
    return QString::fromLatin1(row(mode).label);
}

std::optional<QString> ciFilter(BlendMode mode)
{
    const char* f = row(mode).filter;
    if (!f)
        return std::nullopt;
    return QString::fromLatin1(f);
}

const QList<BlendMode>& allBlendModes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<BlendMode> all = [] {
        QList<BlendMode> list;
        for (const Row& r : rows)
            list.append(r.mode);
        return list;
    }();
    return all;
}

} // namespace tx
