/*
 * Names the group a panel kind belongs to and hashes a kind from the same three fields its
 * equality compares, so equal kinds hash alike.
 */
#include "ui/panels/panel_kind.h"

namespace tx {

QString PanelKind::group() const
{
    switch (kase) {
    case Case::clip:
        return QStringLiteral("clip");
    case Case::effect:
        return QStringLiteral("effect");
    case Case::transition:
        return QStringLiteral("transition");
    case Case::audioFX:
        return QStringLiteral("audio");
    }
    return {};
}

size_t qHash(const PanelKind& kind, size_t seed) noexcept
{
    return qHashMulti(seed, int(kind.kase), kind.first, kind.second);
}

} // namespace tx
