#include "tools/collage/apply_collage.h"

#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "platform/sys/defaults.h"
#include "tools/collage/collage_engine.h"

namespace tx {

EditResult applyCollage(
    EditorModel& model, const CollageLayout& layout, const CollageStyle& style, Defaults& defaults)
{
    Project next = model.project();
    const CollageEngine::Outcome outcome
        = CollageEngine::apply(layout, style, next, model.playhead(), model.selection().clipID());
    if (!outcome.ok) {
        const EditResult refused = EditResult::refused(outcome.title);
        showRefusal(model, refused, RefusalShown::alert, outcome.message);
        return refused;
    }
    const EditResult result = model.edit(CollageEngine::undoLabel, EditScope::of(TrackKind::video),
        [&next](Project& p) { p = std::move(next); });
    if (result.refusedEdit()) {
        showRefusal(model, result, RefusalShown::alert);
        return result;
    }
    CollageStyle::setSaved(style, defaults);
    model.setStatus(outcome.message);
    return result;
}

EditResult applyCollage(EditorModel& model, const CollageLayout& layout, const CollageStyle& style)
{
    return applyCollage(model, layout, style, Defaults::standard());
}

} // namespace tx
