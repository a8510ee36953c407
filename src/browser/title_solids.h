// The titles tab's colour solids: five fixed colours added as solid-colour clips, and the texts of
// the tab. Pure, any thread.
#pragma once

#include "model/rgba.h"

#include <QList>
#include <QString>

namespace tx::TitleSolids {

inline const QString intro = QStringLiteral("Adds a title at the playhead on the highest free video track "
                                            "below the captions, or on a new one there. Edit the words in "
                                            "the inspector.");

struct Solid {
    QString name;
    RGBA color;
};

// Black, White, Amber, Cyan and Red, in that order.
const QList<Solid>& all();
// "Add a amber background": the name in lower case after "Add a", whatever its first letter.
QString tooltip(const Solid& solid);
// "Cyan solid": the name of the clip a swatch adds.
QString clipName(const Solid& solid);

} // namespace tx::TitleSolids
