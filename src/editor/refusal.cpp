/*
 * Passes a refused edit's status text to the document, as an alert or status line, and ignores
 * other results.
 */
#include "editor/refusal.h"

#include "editor/editor_document.h"

namespace tx {

void showRefusal(
    EditorDocument& model, const EditResult& result, RefusalShown where, const QString& alertMessage)
{
    if (!result.refusedEdit())
        return;
    if (where == RefusalShown::alert)
        model.alert(result.status, alertMessage);
    else
        model.setStatus(result.status);
}

} // namespace tx
