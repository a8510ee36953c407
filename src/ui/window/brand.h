// Product and maker identity, in one place: the About box, the top bar's maker credit and the
// credits screen all read it.
#pragma once

#include <QString>
#include <QUrl>

namespace tx::Brand {

inline const QString maker = QStringLiteral("Kalmora");
inline const QString shortName = QStringLiteral("KLMR");
inline const QString line = QStringLiteral("Tavrix by Kalmora · KLMR");
// The maker's web page and its domain as shown.
QUrl site();
QString domain();

} // namespace tx::Brand
