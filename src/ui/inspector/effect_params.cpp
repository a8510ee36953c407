/*
 * Reads one effect through its engine's descriptors and carries edits of it into the document. The
 * reads fall back instead of failing, while the write is dropped when its target is gone.
 */
#include "ui/inspector/effect_params.h"

#include "editor/editor_document.h"
#include "effects/engines.h"

namespace tx::EffectParams {

QString engineName(const EffectInstance& effect)
{
    if (const Engine* engine = Engines::find(effect.engine.toStdString()))
        return QString::fromStdString(engine->name);
    return effect.engine;
}

Keyframed value(const EffectInstance& effect, const ParamDescriptor& param)
{
    return effect.params.value(QString::fromStdString(param.key), Keyframed(param.def));
}

QString format(const ParamDescriptor& param)
{
    // A range of 0 to 100 reads without decimals; 0 to 1, or a range of exactly 50, reads with
    // two.
    return param.max - param.min > 50 ? QStringLiteral("%.0f") : QStringLiteral("%.2f");
}

int indexOf(const Clip& clip, const QUuid& effectID)
{
    for (qsizetype i = 0; i < clip.effects.size(); ++i)
        if (clip.effects[i].id == effectID)
            return int(i);
    return -1;
}

void update(EditorDocument& model, const QUuid& clipID, const QUuid& effectID,
    const std::function<void(EffectInstance&)>& change)
{
    const std::optional<Clip> now = model.clip(clipID);
    // Tested before updating, so a vanished effect never starts an "Adjust effect" change.
    if (!now || indexOf(*now, effectID) < 0)
        return;
    (void)model.update(
        clipID,
        [&](Clip& c) {
            // Searched again in the clip being edited, so the index belongs to the list it is used
            // on.
            const int i = indexOf(c, effectID);
            if (i >= 0)
                change(c.effects[i]);
        },
        QStringLiteral("Adjust effect"));
}

} // namespace tx::EffectParams
