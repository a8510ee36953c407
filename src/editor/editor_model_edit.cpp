// The scoped edit behind the tools' changes of several clips or tracks.
#include "editor/editor_model.h"

namespace tx {

EditResult EditorModel::edit(
    const QString& label, const EditScope& scope, const std::function<void(Project&)>& change)
{
    if (scope.shutOut(project_))
        return EditResult::refused(scope.refusal);
    Project next = project_;
    change(next);
    return commit(std::move(next), label);
}

} // namespace tx
