/*
 * Builds the effect lists by group and joins them into one. Each list is a function-local static,
 * filled from the kernels' effectDef() on the first call and returned by reference afterwards, so
 * callers share one object and no start-up order between source files matters. effectDefs() calls
 * the group functions itself, so nothing has to be called before it.
 */
#include "audio/kernels/fx_catalog35.h"

#include "audio/kernels/auto_wah_kernel.h"
#include "audio/kernels/cobbel_tune_kernel.h"
#include "audio/kernels/de_breath_kernel.h"
#include "audio/kernels/dj_kill_kernel.h"
#include "audio/kernels/flanger_kernel.h"
#include "audio/kernels/formant_kernel.h"
#include "audio/kernels/glue_comp_kernel.h"
#include "audio/kernels/harmony_kernel.h"
#include "audio/kernels/hum_remover_kernel.h"
#include "audio/kernels/kalmora_fx.h"
#include "audio/kernels/mouth_click_kernel.h"
#include "audio/kernels/multiband_kernel.h"
#include "audio/kernels/noise_reduction_kernel.h"
#include "audio/kernels/orbit8d_kernel.h"
#include "audio/kernels/panner3d_kernel.h"
#include "audio/kernels/phaser_kernel.h"
#include "audio/kernels/ping_pong_kernel.h"
#include "audio/kernels/pop_filter_kernel.h"
#include "audio/kernels/proximity_kernel.h"
#include "audio/kernels/rotary_kernel.h"
#include "audio/kernels/shimmer_reverb_kernel.h"
#include "audio/kernels/soft_clipper_kernel.h"
#include "audio/kernels/spring_reverb_kernel.h"
#include "audio/kernels/talkbox_kernel.h"
#include "audio/kernels/tape_stop_kernel.h"
#include "audio/kernels/tremolo_kernel.h"
#include "audio/kernels/vinyl_kernel.h"
#include "audio/kernels/vocal_rider_kernel.h"
#include "audio/kernels/vocal_smoother_kernel.h"
#include "audio/kernels/vocal_strip_kernel.h"

namespace tx::FXCatalog35 {

// The order of the entries here is their order in effectDefs(), as in the other groups. A kernel
// added to a group reaches the joined list without further change.
const QList<FXSpec>& vocal()
{
    static const QList<FXSpec> s {
        CobbelTuneKernel::effectDef(),
        HarmonyKernel::effectDef(),
        FormantKernel::effectDef(),
        VocalRiderKernel::effectDef(),
        VocalStripKernel::effectDef(),
        TalkboxKernel::effectDef(),
    };
    return s;
}

// The first call runs the effectDef() functions and allocates the list, so it does not belong on
// the render thread; the same holds for the other groups.
const QList<FXSpec>& cleanUp()
{
    static const QList<FXSpec> s {
        DeBreathKernel::effectDef(),
        PopFilterKernel::effectDef(),
        VocalSmootherKernel::effectDef(),
        MouthClickKernel::effectDef(),
        ProximityKernel::effectDef(),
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
        FlangerKernel::effectDef(),
        PhaserKernel::effectDef(),
        TremoloKernel::effectDef(),
        RotaryKernel::effectDef(),
        AutoWahKernel::effectDef(),
    };
    return s;
}

const QList<FXSpec>& dynamics()
{
    static const QList<FXSpec> s {
        GlueCompKernel::effectDef(),
        MultibandKernel::effectDef(),
        SoftClipperKernel::effectDef(),
    };
    return s;
}

const QList<FXSpec>& creative()
{
    static const QList<FXSpec> s {
        DJKillKernel::effectDef(),
        VinylKernel::effectDef(),
        TapeStopKernel::effectDef(),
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

// The joined list holds FXSpec entries of its own beside the group lists. It is built once, so
// both views describe the same effects for the whole run.
const QList<FXSpec>& effectDefs()
{
    // The sum fixes the positions: the 6 vocal effects take 0 to 5, cleanUp() starts at 6 and
    // space() at 11. A new group must be added here to appear, and one put anywhere but the end
    // shifts the positions after it.
    static const QList<FXSpec> s
        = vocal() + cleanUp() + space() + modulation() + dynamics() + creative() + repair();
    return s;
}

// Passes on the shared list, so the note names and their order are kept in one place.
const QStringList& keys()
{
    return KalmoraFX::keys();
}

} // namespace tx::FXCatalog35
