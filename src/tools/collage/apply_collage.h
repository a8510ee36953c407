// The editor model's collage operation: the whole collage runs on a copy of the project and is
// committed in one assignment (one undo step), the style is remembered and the outcome goes to the
// status line; a refusal raises an alert and changes nothing (project, history, remembered style).
// Main thread.
#pragma once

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
void applyCollage(
    EditorModel& model, const CollageLayout& layout, const CollageStyle& style, Defaults& defaults);
void applyCollage(EditorModel& model, const CollageLayout& layout, const CollageStyle& style);

} // namespace tx
