/*
 * Lists the vocal tools' effect rows, built from the kernels' effectDef() on the first call and
 * shared by reference from then on. The key names and the category come from KalmoraFX, so this
 * catalogue keeps no copies that could drift apart.
 */
#include "audio/kernels/fx_catalog_cantrelle.h"

#include "audio/kernels/choir_stack_kernel.h"
#include "audio/kernels/echo_throw_kernel.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/mic_modeler_kernel.h"
#include "audio/kernels/pitch_pro_kernel.h"
#include "audio/kernels/resonance_tamer_kernel.h"
#include "audio/kernels/smart_vocal_eq_kernel.h"
#include "audio/kernels/vocal_assistant_kernel.h"
#include "audio/kernels/vocal_isolator_kernel.h"
#include "audio/kernels/vocal_space_kernel.h"
#include "audio/kernels/voice_morph_kernel.h"

namespace tx::FXCatalogCantrelle {

const QList<FXSpec>& effectDefs()
{
    // The order written here is the order callers see when they walk the list.
    static const QList<FXSpec> s {
        PitchProKernel::effectDef(),
        VocalIsolatorKernel::effectDef(),
        ChoirStackKernel::effectDef(),
        ResonanceTamerKernel::effectDef(),
        SmartVocalEQKernel::effectDef(),
        VocalAssistantKernel::effectDef(),
        MicModelerKernel::effectDef(),
        VoiceMorphKernel::effectDef(),
        EchoThrowKernel::effectDef(),
        VocalSpaceKernel::effectDef(),
    };
    return s;
}

const QStringList& keys()
{
    return KalmoraFX::keys();
}

// Returns the one shared category string, not a copy.
const QString& cat()
{
    return KalmoraFX::cantrelleCategory;
}

} // namespace tx::FXCatalogCantrelle
