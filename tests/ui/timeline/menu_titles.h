// Menu models as lists of titles, "-" for a divider, for comparing a whole menu at once.
#pragma once

#include "ui/timeline/menu_item.h"

#include <QStringList>

namespace tx::test {

inline QStringList titles(const QList<MenuItem>& items)
{
    QStringList out;
    for (const MenuItem& i : items)
        out << (i.separator ? QStringLiteral("-") : i.title);
    return out;
}

} // namespace tx::test
