#include "audio/fx_effect_def.h"

namespace tx {

std::uint32_t fourCC(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    std::uint32_t v = 0;
    for (int i = 0; i < bytes.size() && i < 4; ++i)
        v = (v << 8) | std::uint8_t(bytes[i]);
    return v;
}

} // namespace tx
