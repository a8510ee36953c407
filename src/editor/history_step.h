// One undo or redo step of the editor model's history: the project as it was, and the label of the
// change. A value; the model keeps its stacks of them (EditorModel::undoStack, redoStack).
#pragma once

#include "model/project.h"

#include <QString>

namespace tx {

struct HistoryStep {
    Project project;
    QString label;
};

} // namespace tx
