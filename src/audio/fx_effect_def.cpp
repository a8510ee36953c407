/*
 * Packs effect codes into integers and builds presets from literal lists of keys and values.
 */
#include "audio/fx_effect_def.h"

namespace tx {

std::uint32_t fourCC(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    std::uint32_t v = 0;
    // The unsigned cast keeps a byte above 0x7F from sign-extending over the bytes already packed.
    for (int i = 0; i < bytes.size() && i < 4; ++i)
        v = (v << 8) | std::uint8_t(bytes[i]);
    return v;
}

FXPreset fxPreset(const char* name, std::initializer_list<FXPresetValue> values)
{
    FXPreset p {QString::fromUtf8(name), {}};
    // A key listed twice keeps its last value.
    for (const FXPresetValue& v : values)
        p.values.insert_or_assign(v.key, double(v.value));
    return p;
}

} // namespace tx
