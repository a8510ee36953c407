/*
 * Gives callers a reference they can use without null checks: the model's own object, or a shared
 * empty one that lives as long as the program. The effects look-up builds on the hooks look-up, so
 * either missing level ends in the empty catalogue.
 */
#include "audio/audio_edit_hooks.h"

#include "audio/hvfx.h"
#include "editor/editor_document.h"
#include "editor/editor_services.h"

namespace tx {

const AudioEditHooks& audioEditHooks(const EditorDocument& model)
{
    static const AudioEditHooks none;
    const std::shared_ptr<AudioEditHooks>& hooks = model.hooks().audio;
    return hooks ? *hooks : none;
}

const HVFX& audioEffects(const EditorDocument& model)
{
    static const HVFX none;
    const std::shared_ptr<HVFX>& effects = audioEditHooks(model).effects;
    return effects ? *effects : none;
}

} // namespace tx
