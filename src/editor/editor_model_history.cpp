// Undo, redo and the history jump: whole-project snapshots with labels.
#include "editor/editor_model.h"

#include "platform/sys/clock.h"

namespace tx {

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
    if (!merge) {
        const bool full = int(undoStack_.size()) >= undoLimit;
        undoStack_.push_back(Step {old, label});
        if (full)
            undoStack_.pop_front();
    }
    lastChange_ = t;
    redoStack_.clear();
    publish(dirty_, true, &EditorModel::fileStateChanged);
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
}

void EditorModel::undo()
{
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
    setProject(std::move(step.project), step.label);
    suppressUndo_ = false;
    setStatus(QStringLiteral("Undid: ") + step.label + u'.');
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
    lastChange_.reset();
}

void EditorModel::redo()
{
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
    setProject(std::move(step.project), step.label);
    suppressUndo_ = false;
    setStatus(QStringLiteral("Redid: ") + step.label + u'.');
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
    lastChange_.reset();
}

void EditorModel::jumpToHistory(int n)
{
    while (int(undoStack_.size()) > n && !undoStack_.empty())
        undo();
    if (int(undoStack_.size()) < n) {
        while (!redoStack_.empty() && int(undoStack_.size()) < n)
            redo();
    }
}

void EditorModel::clearHistory()
{
    undoStack_.clear();
    redoStack_.clear();
    lastChange_.reset();
    publish(historyVersion_, historyVersion_ + 1, &EditorModel::historyChanged);
}

} // namespace tx
