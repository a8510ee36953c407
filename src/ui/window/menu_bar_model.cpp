/*
 * Describes the application's menu bar as plain data first and turns it into Qt menus afterwards.
 * build() gathers the menu definitions, whose actions capture the model, the hub and a copy of the
 * services; install() creates the menus from them through the recursive fill(), and dump() writes
 * the same definitions as text. A definition with a rebuild function has its entries made anew at
 * each opening, the others are filled once. The model and the hub are captured as bare pointers,
 * so both must outlive the menus.
 */
#include "ui/window/menu_bar_model.h"

#include "editor/editor_model.h"
#include "editor/export_format.h"
#include "editor/interaction.h"
#include "editor/refusal.h"
#include "editor/title_template.h"
#include "editor/viewport.h"
#include "model/error_log.h"
#include "ui/timeline/menu_builder.h"
#include "ui/window/brand.h"
#include "ui/window/effects_menu.h"
#include "ui/window/notifications.h"
#include "ui/window/window_services.h"

#include <QMenu>
#include <QMenuBar>

namespace tx {

// `run` may be empty: fill() then adds the action without connecting anything to it.
MenuEntry MenuEntry::item(const QString& title, std::function<void()> run, const QKeySequence& shortcut)
{
    MenuEntry e;
    e.title = title;
    e.run = std::move(run);
    e.shortcut = shortcut;
    return e;
}

MenuEntry MenuEntry::separator()
{
    MenuEntry e;
    e.kind = Kind::separator;
    return e;
}

// A submenu has no action of its own; fill() and dumpEntries() descend into its children instead.
MenuEntry MenuEntry::submenu(const QString& title, QList<MenuEntry> children)
{
    MenuEntry e;
    e.kind = Kind::submenu;
    e.title = title;
    e.children = std::move(children);
    return e;
}

namespace MenuBarModel {

namespace {

// The entries of a menu made as timeline menu items (the effects menu, shared with the top bar).
QList<MenuEntry> entriesOf(const QList<MenuItem>& items)
{
    QList<MenuEntry> entries;
    for (const MenuItem& item : items) {
        // A separator's other fields are ignored.
        if (item.separator) {
            entries.append(MenuEntry::separator());
            continue;
        }
        // An item counts as a submenu as soon as it has children, and its own action is then
        // dropped. Nested levels are converted by the same function, to any depth.
        MenuEntry entry = item.submenu.isEmpty() ? MenuEntry::item(item.title, item.action)
                                                 : MenuEntry::submenu(item.title, entriesOf(item.submenu));
        entry.enabled = item.enabled;
        entries.append(std::move(entry));
    }
    return entries;
}

using E = MenuEntry;

QKeySequence keys(QKeyCombination combined)
{
    return QKeySequence(combined);
}

// One entry per built-in title template. The template is made again when the entry is chosen, so
// every title added gets effect instances of its own and the preset library set at start-up.
QList<MenuEntry> titleEntries(EditorModel* m)
{
    QList<MenuEntry> entries;
    // The action copies the name because `listed` is gone by the time the entry is chosen. The
    // name is the only link back to the template: the first one carrying it is added, and if none
    // does, nothing happens.
    for (const TitleTemplate& listed : TitleTemplate::all())
        entries.append(MenuEntry::item(listed.name(), [m, name = listed.name()] {
            for (const TitleTemplate& t : TitleTemplate::all())
                if (t.name() == name) {
                    showRefusal(*m, m->addTitle(t));
                    return;
                }
        }));
    return entries;
}

// The link's action holds its own copy of the services, since the reference given here does not
// last beyond build().
MenuDef appMenu(const WindowServices& services, std::function<void()> quit)
{
    return MenuDef {QStringLiteral("Tavrix"),
        {
            E::item(QStringLiteral("About KLMR Tavrix"), services.showAbout),
            E::item(
                QStringLiteral("Visit ") + Brand::domain(), [services] { services.openUrl(Brand::site()); }),
            E::separator(),
            E::item(QStringLiteral("Settings…"), services.openSettings, keys(Qt::CTRL | Qt::Key_Comma)),
            E::separator(),
            E::item(QStringLiteral("Quit Tavrix"), std::move(quit), keys(Qt::CTRL | Qt::Key_Q)),
        }};
}

MenuDef fileMenu(EditorModel* m, const WindowServices& services)
{
    // One entry per export format, in the order the exporter lists them; each action keeps its
    // format by value.
    QList<MenuEntry> exports;
    for (Exporter::Format f : Exporter::allCases())
        exports.append(E::item(Exporter::rawValue(f), [m, f] { m->exportProject(f); }));
    return MenuDef {QStringLiteral("File"),
        {
            E::item(
                QStringLiteral("New Project"), [m] { m->newProject(); }, keys(Qt::CTRL | Qt::Key_N)),
            E::item(
                QStringLiteral("Open Project…"), [m] { m->open(); }, keys(Qt::CTRL | Qt::Key_O)),
            E::separator(),
            E::item(
                QStringLiteral("Import Media…"), [services] { services.chooseMedia(); },
                keys(Qt::CTRL | Qt::Key_I)),
            E::separator(),
            E::item(
                QStringLiteral("Save"), [m] { m->save(false); }, keys(Qt::CTRL | Qt::Key_S)),
            E::item(
                QStringLiteral("Save As…"), [m] { m->save(true); }, keys(Qt::SHIFT | Qt::CTRL | Qt::Key_S)),
            E::separator(),
            E::submenu(QStringLiteral("Export Movie"), exports),
        }};
}

// Undo and redo act on the model directly, while the history is only announced on the hub, so the
// menu need not know what answers it.
MenuDef editMenu(EditorModel* m, Notifications* h)
{
    return MenuDef {QStringLiteral("Edit"),
        {
            E::item(
                QStringLiteral("Undo"), [m] { m->undo(); }, keys(Qt::CTRL | Qt::Key_Z)),
            E::item(
                QStringLiteral("Redo"), [m] { m->redo(); }, keys(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)),
            E::item(
                QStringLiteral("History…"), [h] { h->post(Notifications::txHistory); },
                keys(Qt::CTRL | Qt::Key_Y)),
        }};
}

// Keys written in the titles, such as (B), (M) and the arrows, are only text: KeyMonitor handles
// them, so these entries carry no shortcut that could act on the same press. Edits that can be
// refused hand their result to showRefusal(). The two zoom factors, 1.4 and 1 / 1.4, multiply to
// 1, so one step in and one step out cancel.
MenuDef timelineMenu(EditorModel* m, Notifications* h)
{
    return MenuDef {QStringLiteral("Timeline"),
        {
            E::item(
                QStringLiteral("Cut at Playhead (all tracks)"),
                [m] { showRefusal(*m, m->splitAtPlayhead()); }, keys(Qt::CTRL | Qt::Key_B)),
            E::item(QStringLiteral("Blade Tool On / Off   (B)"),
                [m] { m->interaction().setBladeMode(!m->interaction().bladeMode()); }),
            E::separator(),
            E::item(QStringLiteral("Add Marker   (M)"), [m] { showRefusal(*m, m->addMarker()); }),
            E::item(
                QStringLiteral("Cut at All Markers"), [m] { showRefusal(*m, m->cutAtMarkers()); },
                keys(Qt::SHIFT | Qt::CTRL | Qt::Key_K)),
            E::item(
                QStringLiteral("Next Marker"), [m] { m->nextMarker(); },
                keys(Qt::CTRL | Qt::Key_BracketRight)),
            E::item(
                QStringLiteral("Previous Marker"), [m] { m->previousMarker(); },
                keys(Qt::CTRL | Qt::Key_BracketLeft)),
            E::item(QStringLiteral("Clear All Markers"), [m] { showRefusal(*m, m->clearMarkers()); }),
            E::separator(),
            E::item(
                QStringLiteral("Go to Timecode…"), [h] { h->post(Notifications::txTimecode); },
                keys(Qt::CTRL | Qt::Key_L)),
            E::item(QStringLiteral("Next Edit Point   (↓)"), [m] { m->goToNextEdit(); }),
            E::item(QStringLiteral("Previous Edit Point   (↑)"), [m] { m->goToPreviousEdit(); }),
            E::separator(),
            E::item(
                QStringLiteral("Duplicate Clip"), [m] { showRefusal(*m, m->duplicateSelected()); },
                keys(Qt::CTRL | Qt::Key_D)),
            E::item(
                QStringLiteral("Delete Clip"), [m] { showRefusal(*m, m->deleteSelected(false)); },
                keys(QKeyCombination(Qt::Key_Backspace))),
            E::item(
                QStringLiteral("Ripple Delete Clip"), [m] { showRefusal(*m, m->deleteSelected(true)); },
                keys(Qt::SHIFT | Qt::Key_Backspace)),
            E::separator(),
            E::item(
                QStringLiteral("Add Video Track"), [m] { m->addTrack(TrackKind::video, std::nullopt, true); },
                keys(Qt::ALT | Qt::CTRL | Qt::Key_T)),
            E::item(
                QStringLiteral("Add Audio Track"), [m] { m->addTrack(TrackKind::audio, std::nullopt, true); },
                keys(Qt::ALT | Qt::CTRL | Qt::Key_U)),
            E::separator(),
            E::submenu(QStringLiteral("Add Title"), titleEntries(m)),
            E::item(QStringLiteral("Add Solid Color"),
                [m] { showRefusal(*m, m->addSolid(solidColor, solidName)); }),
            E::separator(),
            E::item(
                QStringLiteral("Zoom In"), [m] { m->viewport().zoom(1.4); }, keys(Qt::CTRL | Qt::Key_Equal)),
            E::item(
                QStringLiteral("Zoom Out"), [m] { m->viewport().zoom(1.0 / 1.4); },
                keys(Qt::CTRL | Qt::Key_Minus)),
            E::item(
                QStringLiteral("Fit Project in Timeline"), [m] { m->viewport().fitProject(); },
                keys(Qt::SHIFT | Qt::Key_Z)),
            E::item(QStringLiteral("Snapping On / Off"),
                [m] {
                    // Toggled before the status is chosen, so the message names the state just
                    // entered: with snapping off, the first line turns it on and the second picks
                    // snappingOn.
                    m->setSnapping(!m->snapping());
                    m->setStatus(m->snapping() ? snappingOn : snappingOff);
                }),
            E::item(QStringLiteral("Loop Playback On / Off"),
                [m] {
                    // Same order as for snapping: the status is read back from the model after the
                    // change.
                    m->setLoop(!m->loop());
                    m->setStatus(m->loop() ? loopOn : loopOff);
                }),
        }};
}

// The text posted with the help notification is the chapter MainView asks for; "Tavrix Help" sends
// none and so gets "start". The credits entry sets the model's flag, and MainView shows the
// overlay in answer to the change.
MenuDef helpMenu(
    EditorModel* m, Notifications* h, const WindowServices& services, std::function<QString()> problemReport)
{
    return MenuDef {QStringLiteral("Help"),
        {
            E::item(
                QStringLiteral("Tavrix Help"), [h] { h->post(Notifications::txHelp); },
                keys(Qt::CTRL | Qt::Key_Question)),
            E::item(QStringLiteral("What's New in Version 2"),
                [h] { h->post(Notifications::txHelp, QStringLiteral("new")); }),
            E::item(QStringLiteral("Keyboard Shortcuts"),
                [h] { h->post(Notifications::txHelp, QStringLiteral("keys")); }),
            E::item(QStringLiteral("This Computer (Hardware & Speed)"),
                [h] { h->post(Notifications::txHelp, QStringLiteral("mac")); }),
            E::item(QStringLiteral("Export Help as Web Page…"), services.exportHelp),
            E::separator(),
            E::item(QStringLiteral("Credits (the secret screen)"), [m] { m->setShowCredits(true); }),
            E::separator(),
            E::item(QStringLiteral("Show Error Log"), [] { ErrorLog::shared().reveal(); }),
            E::item(QStringLiteral("Copy a Problem Report"),
                [m, services, problemReport] {
                    // The report is made when the entry is chosen, not when the menu is built, so
                    // it covers what has happened up to that moment.
                    services.setClipboard(problemReport());
                    m->setStatus(reportCopied);
                }),
        }};
}

} // namespace

// Puts the menus in their order on the bar. `effects` may be null, which leaves the Effects menu
// out, and so may `problemReport`, which falls back to the error log's report.
QList<MenuDef> build(EditorModel& model, Notifications& hub, const WindowServices& given,
    std::function<void()> quit, std::function<QString()> problemReport,
    std::function<QList<MenuItem>()> effects)
{
    const WindowServices services = given.withDefaults();
    EditorModel* m = &model;
    Notifications* h = &hub;
    // Has to come before the help menu copies the function: calling an empty std::function throws.
    if (!problemReport)
        problemReport = [] { return ErrorLog::report(); };

    const MenuDef app = appMenu(services, std::move(quit));
    const MenuDef file = fileMenu(m, services);
    const MenuDef edit = editMenu(m, h);
    const MenuDef timeline = timelineMenu(m, h);
    const MenuDef help = helpMenu(m, h, services, std::move(problemReport));
    // Five menus without an effects source, six with one, Effects then standing between Timeline
    // and Help.
    if (!effects)
        return {app, file, edit, timeline, help};
    // The fixed entry list stays empty on purpose: dump() and install() use the rebuild function
    // whenever there is one.
    MenuDef effectsMenu {QStringLiteral("Effects"), {}, [effects] { return entriesOf(effects()); }};
    return {app, file, edit, timeline, effectsMenu, help};
}

namespace {

// Writes one line per entry, two spaces of indent per level, with the fields separated by tabs. A
// submenu gets its own line first, then its children one level deeper.
void dumpEntries(QString& out, const QList<MenuEntry>& entries, int level)
{
    const QString indent(level * 2, QLatin1Char(' '));
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::separator) {
            out += indent + QStringLiteral("---\n");
            continue;
        }
        // An enabled Undo at level 1 reads as two spaces, "Undo", a tab, "Ctrl+Z", a tab and "on".
        // Portable text keeps the shortcut the same on every platform and in every language. The
        // last field appears only for checkable entries, so other lines are one field shorter.
        out += indent + e.title + QLatin1Char('\t') + e.shortcut.toString(QKeySequence::PortableText)
            + QLatin1Char('\t') + (e.enabled ? QStringLiteral("on") : QStringLiteral("off"))
            + (e.checkable ? (e.checked ? QStringLiteral("\tchecked") : QStringLiteral("\tunchecked"))
                           : QString())
            + QLatin1Char('\n');
        if (e.kind == MenuEntry::Kind::submenu)
            dumpEntries(out, e.children, level + 1);
    }
}

} // namespace

// Shortcuts with Ctrl, Alt or Meta work in all of the application's windows; bare keys and those
// with Shift alone stay with the menu's own window, where they cannot catch typing elsewhere.
// Ctrl+Z is application-wide, Backspace and Shift+Z are not.
Qt::ShortcutContext shortcutContext(const QKeySequence& shortcut)
{
    // Must come first, as an empty sequence has no element 0 to read.
    if (shortcut.isEmpty())
        return Qt::WindowShortcut;
    const Qt::KeyboardModifiers mods = shortcut[0].keyboardModifiers();
    return mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) ? Qt::ApplicationShortcut
                                                                             : Qt::WindowShortcut;
}

// Only appends, so a caller that refills a menu has to clear it first.
void fill(QMenu* menu, const QList<MenuEntry>& entries)
{
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu->addMenu(menuText(e.title));
            // A submenu is dimmed through the action that stands for it in the parent menu.
            sub->menuAction()->setEnabled(e.enabled);
            fill(sub, e.children);
            break;
        }
        case MenuEntry::Kind::action: {
            QAction* action = menu->addAction(menuText(e.title));
            action->setShortcut(e.shortcut);
            action->setShortcutContext(shortcutContext(e.shortcut));
            action->setEnabled(e.enabled);
            if (e.checkable) {
                action->setCheckable(true);
                action->setChecked(e.checked);
            }
            // The action is also the connection's context, so the connection ends when clearing
            // the menu deletes the action. The checked flag that triggered() passes is dropped, as
            // `run` takes no argument.
            if (e.run)
                QObject::connect(action, &QAction::triggered, action, [run = e.run] { run(); });
            break;
        }
        }
    }
}

// A menu with a rebuild function is made anew for the dump, so the text shows what opening it now
// would show, under a heading such as "[File]".
QString dump(const QList<MenuDef>& menus)
{
    QString out;
    for (const MenuDef& menu : menus) {
        out += QStringLiteral("[") + menu.title + QStringLiteral("]\n");
        dumpEntries(out, menu.rebuild ? menu.rebuild() : menu.entries, 1);
    }
    return out;
}

// A rebuilt menu is also filled once at installation: shortcuts belong to actions, so those in it
// would not work before the first opening otherwise.
void install(QMenuBar* bar, const QList<MenuDef>& menus)
{
    for (const MenuDef& menu : menus) {
        QMenu* m = bar->addMenu(menuText(menu.title));
        fill(m, menu.rebuild ? menu.rebuild() : menu.entries);
        if (menu.rebuild)
            QObject::connect(m, &QMenu::aboutToShow, m, [m, rebuild = menu.rebuild] {
                // Removes the entries of the previous filling, which would otherwise stand above
                // the new ones.
                m->clear();
                fill(m, rebuild());
            });
    }
}

} // namespace MenuBarModel

} // namespace tx
