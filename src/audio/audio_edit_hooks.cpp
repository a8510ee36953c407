#include "audio/audio_edit_hooks.h"

#include "editor/editor_document.h"
#include "editor/editor_services.h"

namespace tx {

const AudioEditHooks& audioEditHooks(const EditorDocument& model)
{
    static const AudioEditHooks none;
    const std::shared_ptr<AudioEditHooks>& hooks = model.hooks().audio;
    return hooks ? *hooks : none;
}

} // namespace tx
