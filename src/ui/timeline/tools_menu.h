// The TOOLS menu button of the timeline toolbar, drawn like a hardware key: it hosts the caption
// and voice items and the look-tool items of other subsystems, each group followed by a divider,
// built afresh each time the menu opens. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/timeline/menu_item.h"

#include <QToolButton>
#include <functional>

namespace tx {

class ToolsMenu : public QToolButton, public Themed {
    Q_OBJECT
public:
    static inline const QString help
        = QStringLiteral("Captions, Text to Speech, ducking, Voice Changer, Retouch, Auto Reframe, Blur "
                         "Fill, Collage and Cover Maker");

    // groups: the item lists in menu order, asked for each time the menu opens.
    ToolsMenu(const Look& look, std::function<QList<QList<MenuItem>>()> groups, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // The menu as it opens now.
    QList<MenuItem> items() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    std::function<QList<QList<MenuItem>>()> groups_;
};

} // namespace tx
