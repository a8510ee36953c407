// What the effects section and the effect panel share about one effect of a clip: its names, the
// value and read-out format of each parameter of its engine, and a change addressed by the
// effect's identifier. Views keep their widgets across publishes, so a change looks the effect up
// in the clip as the project holds it at that moment (a reorder in between must not edit another
// effect). Main thread only.
#pragma once

#include "model/clip.h"

#include <QString>
#include <functional>

namespace tx {

class EditorDocument;
struct Engine;
struct ParamDescriptor;

namespace EffectParams {

// The engine's name, or the effect's engine identifier when the catalogue lacks the engine.
QString engineName(const EffectInstance& effect);
// The stored value of a parameter, or its default without keys when the key is absent.
Keyframed value(const EffectInstance& effect, const ParamDescriptor& param);
// "%.0f" for a range wider than 50, else "%.2f".
QString format(const ParamDescriptor& param);
// The effect's position in the clip's stack; -1 when the clip has no such effect.
int indexOf(const Clip& clip, const QUuid& effectID);
// One update of the clip that changes the effect with that identifier, wherever it now stands;
// nothing when the clip or the effect is gone.
void update(EditorDocument& model, const QUuid& clipID, const QUuid& effectID,
    const std::function<void(EffectInstance&)>& change);

} // namespace EffectParams
} // namespace tx
