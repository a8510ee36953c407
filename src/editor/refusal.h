// Shows an edit's refusal where the caller chose: on the status line (the default), or as an alert
// whose title is the refusal's text. Any other result shows nothing. Main thread.
#pragma once

#include "editor/edit_result.h"

#include <QString>

namespace tx {

class EditorDocument;

enum class RefusalShown { statusLine, alert };

void showRefusal(EditorDocument& model, const EditResult& result,
    RefusalShown where = RefusalShown::statusLine, const QString& alertMessage = {});

} // namespace tx
