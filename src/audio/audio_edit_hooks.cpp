#include "audio/audio_edit_hooks.h"

namespace tx {

AudioEditHooks& audioEditHooks()
{
    static AudioEditHooks hooks;
    return hooks;
}

} // namespace tx
