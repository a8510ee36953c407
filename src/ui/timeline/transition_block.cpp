/*
 * Turns pointer and menu actions on a clip's incoming transition into model calls, keeping no
 * state of its own. An edge drag passes through draggedLength, then onFrames, before edgeEnded
 * makes one model edit. Selection, removal and the panel hook are keyed by the id of the clip that
 * carries the transition.
 */
#include "ui/timeline/transition_block.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/frame_grid.h"
#include "editor/viewport.h"

#include <algorithm>

namespace tx {

QString TransitionBlock::name(const TimelineDropServices& services, const TransitionInstance& tr)
{
    if (services.transitionByID)
        if (const auto preset = services.transitionByID(tr.presetID))
            return preset->name;
    // Without a lookup service, or for a preset it doesn't know, the label falls back to the
    // engine text.
    return tr.engine;
}

QString TransitionBlock::help(const TimelineDropServices& services, const TransitionInstance& tr)
{
    return name(services, tr) + QStringLiteral(", ") + QString::asprintf("%.1f", tr.duration)
        + QStringLiteral(" s. Drag its right edge to change the length.");
}

double TransitionBlock::draggedLength(const Clip& clip, const TransitionInstance& tr, double dx, double pps)
{
    // The lower bound is applied last, so it wins on a clip shorter than 0.1 s. At 100 pps, dx =
    // -50 turns 1 s into 0.5 s; pps must not be zero.
    return std::max(std::min(tr.duration + dx / pps, clip.duration), minLength);
}

double TransitionBlock::onFrames(const Clip& clip, double length, std::int64_t fps)
{
    const double f = FrameGrid::nearest(length, fps);
    // Rounding can pass the clip's end: at 30 fps a 1.02 s clip rounds to 31 frames, so 30 frames
    // (1 s) is used. A 0.05 s clip gets its whole duration, which need not be a whole frame.
    if (f > clip.duration)
        return std::max(FrameGrid::atOrBefore(clip.duration, fps), std::min(minLength, clip.duration));
    // The minimum is rounded up: at 24 fps, 0.1 s becomes 3 frames, 0.125 s.
    return std::max(f, FrameGrid::atOrAfter(minLength, fps));
}

void TransitionBlock::edgeEnded(EditorModel& model, const Clip& clip, const TransitionInstance& tr, double dx)
{
    (void)model.setTransitionLength(clip.id,
        onFrames(clip, draggedLength(clip, tr, dx, model.viewport().pps()), model.project().settings.fps));
}

void TransitionBlock::click(EditorModel& model, const Clip& clip, int clickCount)
{
    model.setSelection(Selection::clip(clip.id));
    model.setSelectedCuts({clip.id});
    if (clickCount >= 2 && model.hooks().openTransitionPanel)
        model.hooks().openTransitionPanel(clip.id);
}

QList<MenuItem> TransitionBlock::menu(
    EditorModel& model, const TimelineDropServices& services, const Clip& clip, const TransitionInstance& tr)
{
    // The entries run later, so they capture the id by value; the model is held by reference and
    // must outlive them.
    const QUuid id = clip.id;
    QList<MenuItem> items;
    items << MenuItem::entry(QStringLiteral("Open in Floating Panel"), [&model, id] {
        if (model.hooks().openTransitionPanel)
            model.hooks().openTransitionPanel(id);
    });
    items << MenuItem::entry(
        QStringLiteral("Remove Transition"), [&model, id] { (void)model.removeTransition(id); }, true, true);
    const std::optional<TransitionPresetRef> preset
        = services.transitionByID ? services.transitionByID(tr.presetID) : std::nullopt;
    // The entries that spread a transition to other cuts need a resolved preset, so they are left
    // out otherwise.
    if (preset) {
        items << MenuItem::entry(QStringLiteral("Use ") + preset->name + QStringLiteral(" on Every Cut"),
            [&model, p = *preset] { showRefusal(model, model.applyTransitionToAllCuts(p, std::nullopt)); });
        if (const auto at = model.locate(id))
            items << MenuItem::entry(
                QStringLiteral("Use ") + preset->name + QStringLiteral(" on Every Cut on This Track"),
                [&model, p = *preset, ti = at->track] {
                    showRefusal(model, model.applyTransitionToAllCuts(p, ti));
                });
    }
    return items;
}

} // namespace tx
