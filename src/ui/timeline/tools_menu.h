// The TOOLS menu key of the timeline toolbar: it hosts the caption
// and voice items and the look-tool items of other subsystems, each group followed by a divider,
// built afresh each time the menu opens. Main thread only.
#pragma once

#include "ui/kit/menu_key.h"
#include "ui/timeline/menu_item.h"

#include <functional>

namespace tx {

class ToolsMenu : public MenuKey {
    Q_OBJECT
public:
    static inline const QString help
        = QStringLiteral("Captions, Text to Speech, ducking, Voice Changer, Retouch, Auto Reframe, Blur "
                         "Fill, Collage and Cover Maker");

    // groups: the item lists in menu order, asked for each time the menu opens.
    ToolsMenu(const Look& look, std::function<QList<QList<MenuItem>>()> groups, QWidget* parent = nullptr);

    // The menu as it opens now.
    QList<MenuItem> items() const;

private:
    std::function<QList<QList<MenuItem>>()> groups_;
};

} // namespace tx
