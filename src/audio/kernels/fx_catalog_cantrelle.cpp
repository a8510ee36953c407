#include "audio/kernels/fx_catalog_cantrelle.h"

#include "audio/kernels/choir_stack_kernel.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/pitch_pro_kernel.h"
#include "audio/kernels/voice_morph_kernel.h"

namespace tx::FXCatalogCantrelle {

const QList<FXSpec>& effectDefs()
{
    static const QList<FXSpec> s = [] {
        const char* c = "Cantrelle";
        return QList<FXSpec> {
            PitchProKernel::effectDef(),
            fxRow("viso", "Vocal Isolator", c, true),
            ChoirStackKernel::effectDef(),
            fxRow("rsnt", "Vocal Resonance Tamer", c, true),
            fxRow("sveq", "Smart Vocal EQ", c, true),
            fxRow("vasi", "Vocal Assistant", c, true),
            fxRow("micm", "Mic Modeler", c, true),
            VoiceMorphKernel::effectDef(),
            fxRow("ethr", "Echo Throw", c, true),
            fxRow("vspc", "Vocal Space Designer", c, true),
        };
    }();
    return s;
}

const QStringList& keys()
{
    return KalmoraFX::keys();
}

const QString& cat()
{
    return KalmoraFX::cantrelleCategory;
}

} // namespace tx::FXCatalogCantrelle
