// The strip across the top of the main window: the product name, the maker credit, the exports
// badge and the catalogue summary on the left; the document, export, effects, undo, history,
// layouts, compact or studio, settings and help keys on the right. When the window is too narrow for
// the keys with their titles, the same keys show their icons only, 6 points apart instead of 10;
// narrower still (a 1024-point screen), the name column gives up its lead and the summary shows the
// version alone (the whole summary in its tooltip).
// Follows the model's file state and history. Main thread only.
#pragma once

#include "ui/kit/panel.h"
#include "ui/timeline/menu_item.h"
#include "ui/window/window_services.h"

#include <QList>
#include <functional>

class QFrame;
class QHBoxLayout;
class QToolButton;

namespace tx {

class EditorModel;
class ExportsFeed;
class Key;
class Label2;
class Notifications;
class Scheduler;
class Workspace;

class TopBar : public Panel {
    Q_OBJECT
public:
    struct Setup {
        WindowServices services;
        Notifications* hub = nullptr;
        ExportsFeed* exports = nullptr; // null: no exports badge
        Scheduler* scheduler = nullptr; // for the badge; null: the main-thread scheduler
        QString summary; // "v… · … effects · … sound effects · … transitions"
        std::function<void()> help; // the help key's action
        // The EFFECTS pull-down's content, asked for each time it opens; null: no pull-down.
        std::function<QList<MenuItem>()> effects;

        // Every member once, for the composition root's check: req for a hook the root connects, opt
        // for a member whose null stands for the default named above, part for a hook struct walked
        // on its own.
        template <class V> friend void hookMembers(V& v, const Setup& s)
        {
            v.part("services", s.services);
            v.opt("hub", s.hub);
            v.req("exports", s.exports);
            v.opt("scheduler", s.scheduler);
            v.opt("summary", s.summary);
            v.req("help", s.help);
            v.req("effects", s.effects);
        }
    };

    // The layouts menu and the mode picker act on `workspace`.
    TopBar(
        EditorModel& model, Workspace& workspace, const Look& look, Setup setup, QWidget* parent = nullptr);

    static QString summaryText(const QString& version, int effects, int soundEffects, int transitions);
    static QString undoTip(const std::optional<QString>& label);
    static QString redoTip(const std::optional<QString>& label);

    // What the bar was built with, its help action included.
    const Setup& setup() const { return setup_; }
    bool compact() const { return compact_; }
    // Chooses the full row when it fits the width, else the icon-only row.
    void setCompact(bool compact);
    bool narrow() const { return narrow_; }
    // The name column without its lead and the summary cut to the version.
    void setNarrow(bool narrow);
    bool showHistory() const;
    void setShowHistory(bool show);

    Key* saveKey() const { return save_; }
    Key* undoKey() const { return undo_; }
    Key* redoKey() const { return redo_; }
    Key* historyKey() const { return history_; }
    const QList<Key*>& keys() const { return keys_; }
    QToolButton* exportMenu() const { return export_; }
    QToolButton* effectsMenu() const { return effects_; }
    QToolButton* layoutsMenu() const { return layouts_; }
    // The mode picker's two segments, "COMPACT" and "STUDIO".
    QToolButton* compactSegment() const { return compactSeg_; }
    QToolButton* studioSegment() const { return studioSeg_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name, credit, exports badge and project summary at the left, and the Compact / Studio
    // picker that mirrors the workspace.
    QWidget* brandColumn(const Look& look);
    QWidget* modePicker(Workspace& ws);
    void sync();
    void fit();
    // The key row's width with the keys' titles, or with their icons alone.
    int keysWidth(bool titled) const;

    EditorModel& model_;
    Setup setup_;
    QHBoxLayout* keyRow_ = nullptr;
    QWidget* left_ = nullptr;
    QLayout* leftColumn_ = nullptr;
    Label2* summary_ = nullptr;
    QList<Key*> keys_;
    QList<QString> titles_;
    Key* save_ = nullptr;
    Key* undo_ = nullptr;
    Key* redo_ = nullptr;
    Key* history_ = nullptr;
    QToolButton* export_ = nullptr;
    QToolButton* effects_ = nullptr;
    QToolButton* layouts_ = nullptr;
    QToolButton* compactSeg_ = nullptr;
    QToolButton* studioSeg_ = nullptr;
    QFrame* historyPopup_ = nullptr;
    bool compact_ = false;
    bool narrow_ = false;
};

} // namespace tx
