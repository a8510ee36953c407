// The editor model's collage operation: the whole collage runs on a copy of the project and is
// committed by the model's scoped edit (one undo step, refused when every video track is locked),
// the style is remembered and the outcome goes to the status line; a refusal raises an alert with
// the refusal's text as its title and changes nothing (project, history, remembered style).
// Main thread.
#pragma once

#include "editor/edit_result.h"
#include "tools/collage/collage_layout.h"
#include "tools/collage/collage_style.h"

#include <QString>

namespace tx {

class Defaults;
class EditorModel;

namespace CollageEngine {
inline const QString undoLabel = QStringLiteral("Collage");
} // namespace CollageEngine

// layout: already resolved for the style's corner.
EditResult applyCollage(
    EditorModel& model, const CollageLayout& layout, const CollageStyle& style, Defaults& defaults);
EditResult applyCollage(EditorModel& model, const CollageLayout& layout, const CollageStyle& style);

} // namespace tx
