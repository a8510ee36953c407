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
class EditorDocument;
class PlayheadClock;

namespace CollageEngine {
inline const QString undoLabel = QStringLiteral("Collage");
} // namespace CollageEngine

// layout: already resolved for the style's corner. playhead: the model's clock; the collage is
// laid out at its time.
EditResult applyCollage(EditorDocument& model, const PlayheadClock& playhead, const CollageLayout& layout,
    const CollageStyle& style, Defaults& defaults);
EditResult applyCollage(EditorDocument& model, const PlayheadClock& playhead, const CollageLayout& layout,
    const CollageStyle& style);

} // namespace tx
