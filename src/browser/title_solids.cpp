/*
 * Holds the fixed colour table and derives a swatch's tooltip and clip name from its name.
 */
#include "browser/title_solids.h"

namespace tx::TitleSolids {

const QList<Solid>& all()
{
    // Built on the first call and kept from then on, so the returned reference stays valid.
    static const QList<Solid> solids {
        {QStringLiteral("Black"), {0, 0, 0, 1}},
        {QStringLiteral("White"), {1, 1, 1, 1}},
        {QStringLiteral("Amber"), {1, 0.68, 0.18, 1}},
        {QStringLiteral("Cyan"), {0.25, 0.82, 1, 1}},
        {QStringLiteral("Red"), {0.9, 0.15, 0.2, 1}},
    };
    return solids;
}

QString tooltip(const Solid& solid)
{
    return QStringLiteral("Add a ") + solid.name.toLower() + QStringLiteral(" background");
}

QString clipName(const Solid& solid)
{
    return solid.name + QStringLiteral(" solid");
}

} // namespace tx::TitleSolids
