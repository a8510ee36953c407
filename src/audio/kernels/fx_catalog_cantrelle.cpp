#include "audio/kernels/fx_catalog_cantrelle.h"

#include "audio/kernels/echo_throw_kernel.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/vocal_space_kernel.h"

namespace tx::FXCatalogCantrelle {

const QList<FXSpec>& effectDefs()
{
    static const QList<FXSpec> s = [] {
        const char* c = "Cantrelle";
        return QList<FXSpec> {
            fxRow("cptp", "Pitch Pro", c, true),
            fxRow("viso", "Vocal Isolator", c, true),
            fxRow("chst", "Choir & Stack", c, true),
            fxRow("rsnt", "Vocal Resonance Tamer", c, true),
            fxRow("sveq", "Smart Vocal EQ", c, true),
            fxRow("vasi", "Vocal Assistant", c, true),
            fxRow("micm", "Mic Modeler", c, true),
            fxRow("vmor", "Voice Morph", c, true),
            EchoThrowKernel::effectDef(),
            VocalSpaceKernel::effectDef(),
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
