/*
 * Runs the collage engine inside the model's scoped edit, then remembers the style and writes the
 * status line, both only once the edit has gone through. The engine's outcome is captured outside
 * the edit, so its message is still at hand afterwards for the status line or the alert.
 */
#include "tools/collage/apply_collage.h"

#include "editor/editor_document.h"
#include "editor/playhead_clock.h"
#include "editor/refusal.h"
#include "platform/sys/defaults.h"
#include "tools/collage/collage_engine.h"

namespace tx {

EditResult applyCollage(EditorDocument& model, const PlayheadClock& playhead, const CollageLayout& layout,
    const CollageStyle& style, Defaults& defaults)
{
    // The collage changes unlocked video tracks and mutes the sound clips linked to its pictures
    // on unlocked audio tracks; the engine refuses clips on locked tracks itself.
    EditScope scope;
    scope.candidate = [](const Track& t) { return t.kind == TrackKind::video || !t.locked; };
    scope.refusal = CollageEngine::refusalTitle;
    CollageEngine::Outcome outcome;
    const double at = playhead.t();
    const std::optional<QUuid> selected = model.selection().clipID();
    const EditResult result = model.tryEdit(CollageEngine::undoLabel, scope, [&](Project& p) {
        outcome = CollageEngine::apply(layout, style, p, at, selected);
        // An empty string lets the edit through; a title refuses it.
        return outcome.ok ? QString() : outcome.title;
    });
    if (result.refusedEdit()) {
        // An empty title means the engine never ran because the scope itself refused, so the
        // general advice stands in for the engine's message.
        showRefusal(model, result, RefusalShown::alert,
            outcome.title.isEmpty() ? CollageEngine::refusalMessage : outcome.message);
        return result;
    }
    CollageStyle::setSaved(style, defaults);
    model.setStatus(outcome.message);
    return result;
}

EditResult applyCollage(EditorDocument& model, const PlayheadClock& playhead, const CollageLayout& layout,
    const CollageStyle& style)
{
    return applyCollage(model, playhead, layout, style, Defaults::standard());
}

} // namespace tx
