// Undo, redo and the history jump: whole-project snapshots with labels.
#include "editor/editor_model.h"

#include "editor/drop_queue.h"
#include "model/watchdog.h"
#include "platform/sys/clock.h"

namespace tx {

namespace {

// Steps leaving the history are dropped on the drop queue's worker: a step may hold the only
// reference to a long track's clips (an undone import of a subtitle file), which the main thread
// would take tens of milliseconds to free. Nothing of a Project is bound to a thread.
template <class Steps> void dropSteps(Steps&& steps)
{
    if (!steps.empty())
        DropQueue::drop(std::make_shared<const std::decay_t<Steps>>(std::forward<Steps>(steps)));
}

} // namespace

std::optional<QString> EditorModel::undoLabel() const
{
    if (undoStack_.empty())
        return std::nullopt;
    return undoStack_.back().label;
}

std::optional<QString> EditorModel::redoLabel() const
{
    if (redoStack_.empty())
        return std::nullopt;
    return redoStack_.back().label;
}

void EditorModel::recordChange(const Project& old, const QString& label)
{
    const double t = now();
    // Quick successive adjustments of one thing (a slider drag) make one step, which keeps the
    // project from before the first of them.
    const bool merge = label.startsWith(QStringLiteral("Adjust")) && !undoStack_.empty()
        && undoStack_.back().label == label && lastChange_ && t - *lastChange_ < mergeWindow;
    std::vector<Step> dropped = std::exchange(redoStack_, {});
    if (!merge) {
        const bool full = int(undoStack_.size()) >= undoLimit;
        undoStack_.push_back(Step {old, label});
        if (full) {
            dropped.push_back(std::move(undoStack_.front()));
            undoStack_.pop_front();
        }
    }
    dropSteps(std::move(dropped));
    lastChange_ = t;
    publish(dirty_, true, &EditorModel::fileStateChanged);
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
}

void EditorModel::undo()
{
    const MainActivity activity("undo");
    if (opening_) { // a document is on its way: its arrival replaces the history
        setStatus(*opening_);
        return;
    }
    if (undoStack_.empty()) {
        setStatus(QStringLiteral("Nothing to undo."));
        return;
    }
    Step step = std::move(undoStack_.back());
    undoStack_.pop_back();
    redoStack_.push_back(Step {project_, step.label});
    // The project no longer matches what was last saved as far as the model can tell (it keeps
    // no copy of the file), so the document must be offered for saving. Set before the
    // assignment so that the session noted by the pipeline carries it too.
    publish(dirty_, true, &EditorModel::fileStateChanged);
    suppressUndo_ = true;
    historyStep_ = true;
    setProject(std::move(step.project), step.label);
    historyStep_ = false;
    suppressUndo_ = false;
    setStatus(QStringLiteral("Undid: ") + step.label + u'.');
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
    lastChange_.reset();
}

void EditorModel::redo()
{
    const MainActivity activity("redo");
    if (opening_) {
        setStatus(*opening_);
        return;
    }
    if (redoStack_.empty()) {
        setStatus(QStringLiteral("Nothing to redo."));
        return;
    }
    Step step = std::move(redoStack_.back());
    redoStack_.pop_back();
    // No limit check: both stacks together never hold more than the limit.
    undoStack_.push_back(Step {project_, step.label});
    publish(dirty_, true, &EditorModel::fileStateChanged);
    suppressUndo_ = true;
    historyStep_ = true;
    setProject(std::move(step.project), step.label);
    historyStep_ = false;
    suppressUndo_ = false;
    setStatus(QStringLiteral("Redid: ") + step.label + u'.');
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
    lastChange_.reset();
}

void EditorModel::jumpToHistory(int n)
{
    if (opening_) {
        setStatus(*opening_);
        return;
    }
    while (int(undoStack_.size()) > n && !undoStack_.empty())
        undo();
    if (int(undoStack_.size()) < n) {
        while (!redoStack_.empty() && int(undoStack_.size()) < n)
            redo();
    }
}

void EditorModel::clearHistory()
{
    dropSteps(std::exchange(undoStack_, {}));
    dropSteps(std::exchange(redoStack_, {}));
    lastChange_.reset();
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
}

} // namespace tx
