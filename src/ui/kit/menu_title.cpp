/*
 * Doubles ampersands so that Qt shows data-made names verbatim.
 */
#include "ui/kit/menu_title.h"

namespace tx {

QString menuText(const QString& title)
{
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace tx
