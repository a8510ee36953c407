// The last block of the timeline's TOOLS menu: the collage sheet, a quick collage per layout with
// the remembered style, and the cover maker. Main thread.
#pragma once

#include "ui/timeline/menu_item.h"

#include <QString>
#include <functional>

namespace tx {

class Defaults;
class EditorModel;
class LookToolsB;
struct CollageLayout;

namespace LookToolsBMenu {

inline const QString collageTitle = QStringLiteral("Collage & Split Screen\u2026");
inline const QString quickTitle = QStringLiteral("Quick Collage (last settings)");
inline const QString coverTitle = QStringLiteral("Cover Maker (Thumbnails)\u2026");

struct Cover {
    std::function<void()> open; // sets the cover flag
    bool enabled = true;
    QString toolTip; // why it is disabled
};

// The block in menu order, for the menu of `model`; the collage entry sets the collage flag of
// `tools`. The entries do nothing once the model or the flags are gone.
QList<MenuItem> items(EditorModel& model, LookToolsB& tools, const Cover& cover, Defaults& defaults);
QList<MenuItem> items(EditorModel& model, LookToolsB& tools, const Cover& cover);

// A collage of the layout with the remembered style on the model, without a sheet. The sheet's
// remembered layout is left as it is.
void quickCollage(EditorModel& model, const CollageLayout& layout, Defaults& defaults);

} // namespace LookToolsBMenu

} // namespace tx
