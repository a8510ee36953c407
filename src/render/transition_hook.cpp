/*
 * Builds a stateless function that looks an engine up in the transition catalogue and has it
 * render one frame between two pictures.
 */
#include "render/transition_hook.h"

#include "effects/transitions.h"

namespace tx {

LayerStackRenderer::TransitionHook transitionHook()
{
    return [](const QString& engine, const Image& from, const Image& to, double progress, QSize size,
               const QMap<QString, double>& params) -> std::optional<Image> {
        const TransitionEngine* e = Transitions::find(engine.toStdString());
        if (!e)
            return std::nullopt;
        // The engine takes its parameters under standard strings, so the Qt map is rebuilt on each
        // call.
        TransitionParams values;
        for (auto it = params.begin(); it != params.end(); ++it)
            values.emplace(it.key().toStdString(), it.value());
        return e->render(
            from, to, progress, RenderSize {double(size.width()), double(size.height())}, values);
    };
}

} // namespace tx
