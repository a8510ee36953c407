// The look-tools block of the timeline's TOOLS menu as plain entries: the "Retouch Faces",
// "Auto Reframe (follow the person)" and "Fill the Black Bars" submenus. Every entry calls one
// command; the window turns the entries into its own menu items. Main thread.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace tx {

class EditorDocument;

struct LookMenuEntry {
    QString title; // empty for a divider
    std::function<void()> action; // null for a submenu or a divider
    QList<LookMenuEntry> submenu;

    bool isDivider() const { return title.isEmpty(); }
};

// The reframe commands and the sheet's opener, handed in by the host that owns the sheet.
struct ReframeActions {
    std::function<void(bool everyClip)> reframe;
    std::function<void(const QString& shape)> makeVersion; // "Vertical 9:16", "Square 1:1", "Portrait 4:5"
    std::function<void()> showOptions;
};

QList<LookMenuEntry> retouchMenuItems(EditorDocument& model);
QList<LookMenuEntry> reframeMenuItems(const ReframeActions& reframe);
QList<LookMenuEntry> blurFillMenuItems(EditorDocument& model);
QList<LookMenuEntry> lookToolsMenuItems(EditorDocument& model, const ReframeActions& reframe);

} // namespace tx
