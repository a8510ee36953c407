#include "audio/kernels/fx_catalog35.h"

#include "audio/kernels/cobbel_tune_kernel.h"
#include "audio/kernels/formant_kernel.h"
#include "audio/kernels/harmony_kernel.h"
#include "audio/kernels/hum_remover_kernel.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/noise_reduction_kernel.h"
#include "audio/kernels/orbit8d_kernel.h"
#include "audio/kernels/panner3d_kernel.h"
#include "audio/kernels/ping_pong_kernel.h"
#include "audio/kernels/shimmer_reverb_kernel.h"
#include "audio/kernels/spring_reverb_kernel.h"
#include "audio/kernels/talkbox_kernel.h"

namespace tx::FXCatalog35 {

const QList<FXSpec>& vocal()
{
    static const QList<FXSpec> s {
        CobbelTuneKernel::effectDef(),
        HarmonyKernel::effectDef(),
        FormantKernel::effectDef(),
        fxRow("vrid", "Vocal Rider", "Vocal"),
        fxRow("vstr", "Vocal Strip", "Vocal"),
        TalkboxKernel::effectDef(),
    };
    return s;
}

const QList<FXSpec>& cleanUp()
{
    static const QList<FXSpec> s {
        fxRow("dbrt", "De-Breath", "Vocal Clean-Up"),
        fxRow("popf", "Pop Filter", "Vocal Clean-Up"),
        fxRow("vsmo", "Vocal Smoother", "Vocal Clean-Up"),
        fxRow("mclk", "Mouth Click Remover", "Vocal Clean-Up"),
        fxRow("prox", "Proximity Fixer", "Vocal Clean-Up"),
    };
    return s;
}

const QList<FXSpec>& space()
{
    static const QList<FXSpec> s {
        Panner3DKernel::effectDef(),
        Orbit8DKernel::effectDef(),
        SpringReverbKernel::effectDef(),
        ShimmerReverbKernel::effectDef(),
        PingPongKernel::effectDef(),
    };
    return s;
}

const QList<FXSpec>& modulation()
{
    static const QList<FXSpec> s {
        fxRow("flng", "Flanger", "Modulation"),
        fxRow("phsr", "Phaser", "Modulation"),
        fxRow("trem", "Tremolo & Auto-Pan", "Modulation"),
        fxRow("rots", "Rotary Speaker", "Modulation"),
        fxRow("awah", "Auto-Wah", "Modulation"),
    };
    return s;
}

const QList<FXSpec>& dynamics()
{
    static const QList<FXSpec> s {
        fxRow("glue", "Glue Compressor", "Dynamics"),
        fxRow("mbcp", "Multiband Compressor", "Dynamics"),
        fxRow("sclp", "Soft Clipper", "Dynamics"),
    };
    return s;
}

const QList<FXSpec>& creative()
{
    static const QList<FXSpec> s {
        fxRow("djkl", "DJ Kill EQ", "Creative & DJ"),
        fxRow("vinl", "Vinyl & Cassette", "Filter & Lo-Fi"),
        fxRow("tstp", "Tape Stop & Stutter", "Creative & DJ"),
    };
    return s;
}

const QList<FXSpec>& repair()
{
    static const QList<FXSpec> s {
        NoiseReductionKernel::effectDef(),
        HumRemoverKernel::effectDef(),
    };
    return s;
}

const QList<FXSpec>& effectDefs()
{
    static const QList<FXSpec> s
        = vocal() + cleanUp() + space() + modulation() + dynamics() + creative() + repair();
    return s;
}

const QStringList& keys()
{
    return KalmoraFX::keys();
}

} // namespace tx::FXCatalog35
