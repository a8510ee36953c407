#include "tools/collage/apply_collage.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "tools/collage/collage_engine.h"

namespace tx {

void applyCollage(
    EditorModel& model, const CollageLayout& layout, const CollageStyle& style, Defaults& defaults)
{
    Project next = model.project();
    const CollageEngine::Outcome outcome
        = CollageEngine::apply(layout, style, next, model.playhead(), model.selection().clipID());
    if (!outcome.ok) {
        model.alert(outcome.title, outcome.message);
        return;
    }
    CollageStyle::setSaved(style, defaults);
    model.setProject(std::move(next), CollageEngine::undoLabel);
    model.setStatus(outcome.message);
}

void applyCollage(EditorModel& model, const CollageLayout& layout, const CollageStyle& style)
{
    applyCollage(model, layout, style, Defaults::standard());
}

} // namespace tx
