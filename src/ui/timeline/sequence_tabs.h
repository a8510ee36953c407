// The strip of sequence tabs along the top of the timeline: one tab per sequence, the active one
// first, then the "+" button. A click switches to a parked sequence, a double click renames (and
// never switches first: a single click waits out the double-click interval on the model's
// scheduler before it switches), the context menu renames, duplicates the active sequence or
// deletes a parked one. Holds no document data: the list is read from the model on every change
// and each action is one model call. Tabs are keyed by sequence, so a change of the model updates
// them in place and an open rename field keeps its text and focus. Main thread only.
#pragma once

#include "platform/sys/scheduler.h"
#include "ui/kit/themed.h"

#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class QHBoxLayout;

class QMenu;

namespace tx {

class EditorModel;
class IconButton;
class SequenceTab;

class SequenceTabs : public QWidget, public Themed {
    Q_OBJECT
public:
    static inline const QString activeTooltip
        = QStringLiteral("The sequence you're editing. Double-click to rename.");
    static inline const QString parkedTooltip
        = QStringLiteral("Click to switch to this sequence. Double-click to rename.");
    static inline const QString plusTooltip
        = QStringLiteral("New sequence (an empty timeline in this project)");

    SequenceTabs(EditorModel& model, const Look& look, QWidget* parent = nullptr);
    ~SequenceTabs() override;

    void setLook(const Look& look) override;

    // "main" for the active sequence (no identifier), else the identifier upper-case with hyphens.
    static QString key(const std::optional<QUuid>& id);

    // The key of the tab being renamed, and the field's text.
    const std::optional<QString>& renaming() const { return renaming_; }
    QString text() const;
    void setText(const QString& text);

    // A press on the tab at `index` with its click number; what a mouse press does.
    void tabPressed(int index, int clickCount);
    // Shows the rename field on that tab, holding the tab's current name.
    void startRenaming(int index);
    // Return in the rename field: renames with the text as typed and closes the field.
    void submitRename();
    // The context menu of the tab at `index` ("Rename", "Duplicate This Sequence", "Delete Sequence").
    std::unique_ptr<QMenu> menuFor(int index);
    // The "+" button.
    void addSequence();

    // What is shown, for the views around and for tests.
    SequenceTab* tabAt(int index) const;
    QLineEdit* renameField() const { return field_; }
    IconButton* plusButton() const { return plus_; }
    int tabCount() const;

private:
    void sync();
    void showMenu(int index, QPoint globalPos);
    std::optional<QUuid> idAt(int index) const;

    EditorModel& model_;
    Look look_;
    QHBoxLayout* layout_;
    QMap<QString, SequenceTab*> tabs_; // by key
    QStringList order_; // keys in list order
    std::optional<QString> renaming_;
    QPointer<QLineEdit> field_;
    IconButton* plus_;
    Scheduler::Handle pendingSwitch_ = 0;
};

} // namespace tx
