// The menu bar as data: every menu, item, shortcut and enabled state, with the action each item
// runs. Built once from the editor model and the notification hub; install() turns it into a
// QMenuBar of QActions and dump() into text that tests compare. Single-key commands shown in
// titles ("(B)", "(M)") belong to the key monitor, not to these items. Main thread only.
//
// Shortcuts: Command is Ctrl, Option is Alt, Control is Meta; the Mac delete key is Backspace.
#pragma once

#include "model/rgba.h"
#include "ui/timeline/menu_item.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QMenu;
class QMenuBar;

namespace tx {

class EditorModel;
class Notifications;
struct WindowServices;

struct MenuEntry {
    enum class Kind { action, separator, submenu };
    Kind kind = Kind::action;
    QString title;
    QKeySequence shortcut;
    bool enabled = true;
    // A check mark shown beside the title (the active window of the Window menu's list).
    bool checkable = false;
    bool checked = false;
    std::function<void()> run;
    QList<MenuEntry> children; // submenu items

    static MenuEntry item(const QString& title, std::function<void()> run, const QKeySequence& shortcut = {});
    static MenuEntry separator();
    static MenuEntry submenu(const QString& title, QList<MenuEntry> children);
};

struct MenuDef {
    QString title;
    QList<MenuEntry> entries;
    // When set, the menu is made anew from it each time it opens (and once when installed), so its
    // titles, favourites and recents are current; `entries` is then not used.
    std::function<QList<MenuEntry>()> rebuild = {};
};

namespace MenuBarModel {

inline const QString snappingOn = QStringLiteral("Snapping on.");
inline const QString snappingOff = QStringLiteral("Snapping off.");
inline const QString loopOn = QStringLiteral("Loop on.");
inline const QString loopOff = QStringLiteral("Loop off.");
inline const QString reportCopied
    = QStringLiteral("Problem report copied. Paste it into an email to Kalmora (KLMR).");
// "Add Solid Color" adds the first solid the titles browser offers, under the same name.
inline constexpr RGBA solidColor {0, 0, 0, 1};
inline const QString solidName = QStringLiteral("Black solid");

// quit: the application's Quit item; problemReport: the report text (ErrorLog::report()); effects:
// the content of the "Effects" menu after "Timeline" (no such menu when empty).
QList<MenuDef> build(EditorModel& model, Notifications& hub, const WindowServices& services,
    std::function<void()> quit, std::function<QString()> problemReport,
    std::function<QList<MenuItem>()> effects = {});

// One line per item, indented by level: "title\tshortcut\tenabled", then "\tchecked" or
// "\tunchecked" for an item with a check mark; separators as "---".
QString dump(const QList<MenuDef>& menus);

// Adds the menus to the bar. Actions are parented to their menus.
void install(QMenuBar* bar, const QList<MenuDef>& menus);
// Adds the entries to a menu, submenus included.
void fill(QMenu* menu, const QList<MenuEntry>& entries);
// Where an item's shortcut works: a command key (with Ctrl, Alt or Meta) in every window of the
// program (the help, the settings, module windows, floating panels), since the menu bar belongs
// to the main window alone; a plain or Shift key (Backspace, Shift-Z) only while the main window
// is active, so it never acts on the timeline from a window that shows something else.
Qt::ShortcutContext shortcutContext(const QKeySequence& shortcut);

} // namespace MenuBarModel

} // namespace tx
