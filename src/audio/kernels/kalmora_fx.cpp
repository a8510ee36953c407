#include "audio/kernels/kalmora_fx.h"

#include "audio/hvfx.h"
#include "audio/kernels/chorus_kernel.h"
#include "audio/kernels/convolution_kernel.h"
#include "audio/kernels/de_esser_kernel.h"
#include "audio/kernels/distortion_kernel.h"
#include "audio/kernels/doubler_kernel.h"
#include "audio/kernels/exciter_kernel.h"
#include "audio/kernels/fet_comp_kernel.h"
#include "audio/kernels/fx_catalog35.h"
#include "audio/kernels/fx_catalog_cantrelle.h"
#include "audio/kernels/gate_kernel.h"
#include "audio/kernels/imager_kernel.h"
#include "audio/kernels/maximizer_kernel.h"
#include "audio/kernels/opto_kernel.h"
#include "audio/kernels/parametric_eq_kernel.h"
#include "audio/kernels/pitch_corrector_kernel.h"
#include "audio/kernels/reverb_kernel.h"
#include "audio/kernels/sp12_kernel.h"
#include "audio/kernels/studio_comp_kernel.h"
#include "audio/kernels/studio_delay_kernel.h"
#include "audio/kernels/sub_harmonix_kernel.h"
#include "audio/kernels/tape_echo_kernel.h"
#include "audio/kernels/tape_kernel.h"
#include "audio/kernels/transient_kernel.h"
#include "audio/kernels/tube_kernel.h"
#include "audio/kernels/vintage_eq_kernel.h"
#include "audio/kernels/zmorph_kernel.h"

#include <algorithm>

namespace tx {

FXSpec fxRow(const char* code, const char* name, const char* category, bool cantrelle)
{
    FXSpec s;
    s.code = QString::fromLatin1(code);
    s.name = QString::fromUtf8(name);
    s.category = QString::fromUtf8(category);
    s.cantrelle = cantrelle;
    return s;
}

namespace KalmoraFX {

std::uint32_t manufacturer()
{
    return fourCC(QStringLiteral("Kalz"));
}

SharedDouble& tempo()
{
    static SharedDouble t(120);
    return t;
}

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

const QList<FXSpec>& core()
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
    };
    return s;
}

const QList<FXSpec>& all()
{
    static const QList<FXSpec> s = core() + FXCatalog35::effectDefs() + FXCatalogCantrelle::effectDefs();
    return s;
}

int cantrelleCount()
{
    const QList<FXSpec>& a = all();
    return int(std::count_if(a.begin(), a.end(), [](const FXSpec& s) { return s.cantrelle; }));
}

const QStringList& keys()
{
    static const QStringList k {QStringLiteral("C"), QStringLiteral("C#"), QStringLiteral("D"),
        QStringLiteral("D#"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("F#"),
        QStringLiteral("G"), QStringLiteral("G#"), QStringLiteral("A"), QStringLiteral("A#"),
        QStringLiteral("B")};
    return k;
}

const FXSpec* effectDef(std::uint32_t subType)
{
    for (const FXSpec& s : all())
        if (s.subType() == subType)
            return &s;
    return nullptr;
}

const FXSpec* specNamed(const QString& name)
{
    for (const FXSpec& s : all())
        if (s.name == name)
            return &s;
    return nullptr;
}

bool install()
{
    return HVFX::installCatalog(all(), categories());
}

} // namespace KalmoraFX

} // namespace tx
