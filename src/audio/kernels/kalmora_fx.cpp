/*
 * Gathers the specs of the effect kernels into one constant list and answers lookups on it. Each
 * kernel describes itself in effectDef(), and all() calls these in a fixed order on first use; the
 * count, both searches and catalog() work from that one list. The lists are function-local
 * statics, so C++ builds each exactly once, even when several threads ask at the same time. Adding
 * an effect takes its include and a line in all(), with a category text that matches categories().
 */
#include "audio/kernels/kalmora_fx.h"

#include "audio/kernels/auto_wah_kernel.h"
#include "audio/kernels/choir_stack_kernel.h"
#include "audio/kernels/chorus_kernel.h"
#include "audio/kernels/cobbel_tune_kernel.h"
#include "audio/kernels/convolution_kernel.h"
#include "audio/kernels/de_breath_kernel.h"
#include "audio/kernels/de_esser_kernel.h"
#include "audio/kernels/distortion_kernel.h"
#include "audio/kernels/dj_kill_kernel.h"
#include "audio/kernels/doubler_kernel.h"
#include "audio/kernels/echo_throw_kernel.h"
#include "audio/kernels/exciter_kernel.h"
#include "audio/kernels/fet_comp_kernel.h"
#include "audio/kernels/flanger_kernel.h"
#include "audio/kernels/formant_kernel.h"
#include "audio/kernels/gate_kernel.h"
#include "audio/kernels/glue_comp_kernel.h"
#include "audio/kernels/harmony_kernel.h"
#include "audio/kernels/hum_remover_kernel.h"
#include "audio/kernels/imager_kernel.h"
#include "audio/kernels/maximizer_kernel.h"
#include "audio/kernels/mic_modeler_kernel.h"
#include "audio/kernels/mouth_click_kernel.h"
#include "audio/kernels/multiband_kernel.h"
#include "audio/kernels/noise_reduction_kernel.h"
#include "audio/kernels/opto_kernel.h"
#include "audio/kernels/orbit8d_kernel.h"
#include "audio/kernels/panner3d_kernel.h"
#include "audio/kernels/parametric_eq_kernel.h"
#include "audio/kernels/phaser_kernel.h"
#include "audio/kernels/ping_pong_kernel.h"
#include "audio/kernels/pitch_corrector_kernel.h"
#include "audio/kernels/pitch_pro_kernel.h"
#include "audio/kernels/pop_filter_kernel.h"
#include "audio/kernels/proximity_kernel.h"
#include "audio/kernels/resonance_tamer_kernel.h"
#include "audio/kernels/reverb_kernel.h"
#include "audio/kernels/rotary_kernel.h"
#include "audio/kernels/shimmer_reverb_kernel.h"
#include "audio/kernels/smart_vocal_eq_kernel.h"
#include "audio/kernels/soft_clipper_kernel.h"
#include "audio/kernels/sp12_kernel.h"
#include "audio/kernels/spring_reverb_kernel.h"
#include "audio/kernels/studio_comp_kernel.h"
#include "audio/kernels/studio_delay_kernel.h"
#include "audio/kernels/sub_harmonix_kernel.h"
#include "audio/kernels/talkbox_kernel.h"
#include "audio/kernels/tape_echo_kernel.h"
#include "audio/kernels/tape_kernel.h"
#include "audio/kernels/tape_stop_kernel.h"
#include "audio/kernels/transient_kernel.h"
#include "audio/kernels/tremolo_kernel.h"
#include "audio/kernels/tube_kernel.h"
#include "audio/kernels/vintage_eq_kernel.h"
#include "audio/kernels/vinyl_kernel.h"
#include "audio/kernels/vocal_assistant_kernel.h"
#include "audio/kernels/vocal_isolator_kernel.h"
#include "audio/kernels/vocal_rider_kernel.h"
#include "audio/kernels/vocal_smoother_kernel.h"
#include "audio/kernels/vocal_space_kernel.h"
#include "audio/kernels/vocal_strip_kernel.h"
#include "audio/kernels/voice_morph_kernel.h"
#include "audio/kernels/zmorph_kernel.h"

#include <algorithm>

namespace tx::KalmoraFX {

// Packs the four characters into one integer on each call. The text has to stay exactly four
// characters of the same case, since a different spelling gives a different code.
std::uint32_t manufacturer()
{
    return fourCC(QStringLiteral("Kalz"));
}

// Specs refer to a category by its text, not by an index: the harmony kernel says "Vocal", the
// imager "Space & Width" and the hum remover "Repair". Renaming an entry here therefore means
// changing the kernels that use it too.
const QStringList& categories()
{
    static const QStringList c {
        QStringLiteral("Vocal"),
        QStringLiteral("Vocal Clean-Up"),
        QStringLiteral("Dynamics"),
        QStringLiteral("EQ"),
        QStringLiteral("Low End & Loudness"),
        QStringLiteral("Color & Air"),
        QStringLiteral("Space & Width"),
        QStringLiteral("3D & Immersive"),
        QStringLiteral("Modulation"),
        QStringLiteral("Filter & Lo-Fi"),
        QStringLiteral("Creative & DJ"),
        QStringLiteral("Repair"),
        cantrelleCategory,
    };
    return c;
}

// A position in this list is the effect's index: the imager is 9, the harmony kernel 25 and the
// hum remover 52, counted from 0. Inserting an entry shifts the index of those after it. An
// effectDef() must not call all() or catalog(), because entering a static's initialisation again
// from within itself is undefined behaviour.
const QList<FXSpec>& all()
{
    static const QList<FXSpec> s {
        SubHarmonixKernel::effectDef(),
        MaximizerKernel::effectDef(),
        TransientKernel::effectDef(),
        ExciterKernel::effectDef(),
        TapeKernel::effectDef(),
        TubeKernel::effectDef(),
        FETCompKernel::effectDef(),
        OptoKernel::effectDef(),
        DeEsserKernel::effectDef(),
        ImagerKernel::effectDef(),
        DoublerKernel::effectDef(),
        ReverbKernel::effectDef(),
        TapeEchoKernel::effectDef(),
        SP12Kernel::effectDef(),
        ZMorphKernel::effectDef(),
        ChorusKernel::effectDef(),
        PitchCorrectorKernel::effectDef(),
        VintageEQKernel::effectDef(),
        GateKernel::effectDef(),
        StudioCompKernel::effectDef(),
        DistortionKernel::effectDef(),
        ParametricEQKernel::effectDef(),
        StudioDelayKernel::effectDef(),
        ConvolutionKernel::effectDef(),
        // The second catalogue, in its groups: vocal, clean-up, space, modulation, dynamics, creative,
        // repair.
        CobbelTuneKernel::effectDef(),
        HarmonyKernel::effectDef(),
        FormantKernel::effectDef(),
        VocalRiderKernel::effectDef(),
        VocalStripKernel::effectDef(),
        TalkboxKernel::effectDef(),
        DeBreathKernel::effectDef(),
        PopFilterKernel::effectDef(),
        VocalSmootherKernel::effectDef(),
        MouthClickKernel::effectDef(),
        ProximityKernel::effectDef(),
        Panner3DKernel::effectDef(),
        Orbit8DKernel::effectDef(),
        SpringReverbKernel::effectDef(),
        ShimmerReverbKernel::effectDef(),
        PingPongKernel::effectDef(),
        FlangerKernel::effectDef(),
        PhaserKernel::effectDef(),
        TremoloKernel::effectDef(),
        RotaryKernel::effectDef(),
        AutoWahKernel::effectDef(),
        GlueCompKernel::effectDef(),
        MultibandKernel::effectDef(),
        SoftClipperKernel::effectDef(),
        DJKillKernel::effectDef(),
        VinylKernel::effectDef(),
        TapeStopKernel::effectDef(),
        NoiseReductionKernel::effectDef(),
        HumRemoverKernel::effectDef(),
        // The vocal tools.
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

// Counts the entries whose cantrelle flag is set, by walking the list on each call, so the number
// follows the list without a constant to maintain.
int cantrelleCount()
{
    const QList<FXSpec>& a = all();
    return int(std::count_if(a.begin(), a.end(), [](const FXSpec& s) { return s.cantrelle; }));
}

// A linear search that compares the packed code of each entry. If two specs had the same code, the
// later one could not be reached through here, so a new effect needs a code of its own. The
// pointer refers into the static list, so the caller must not delete it, and it stays valid until
// the program's statics are destroyed.
const FXSpec* effectDef(std::uint32_t subType)
{
    for (const FXSpec& s : all())
        if (s.subType() == subType)
            return &s;
    return nullptr;
}

// Same search and same pointer lifetime as effectDef(), but by display name. "Harmony Engine" is
// found, while "harmony engine" or a name with a trailing space gives null, which callers have to
// check for.
const FXSpec* specNamed(const QString& name)
{
    for (const FXSpec& s : all())
        if (s.name == name)
            return &s;
    return nullptr;
}

const std::shared_ptr<const AudioCatalog>& catalog()
{
    // Building the catalogue also builds both lists if nothing has used them yet. They are
    // finished before it, so at program exit the static pointer is destroyed first and the lists
    // after it.
    static const auto made = std::make_shared<const AudioCatalog>(all(), categories());
    // Returning a reference leaves the reference count alone; a caller that copies the pointer
    // shares ownership and can keep the catalogue alive beyond this static.
    return made;
}

} // namespace tx::KalmoraFX
