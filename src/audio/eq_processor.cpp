#include "audio/eq_processor.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"

#include <cmath>

namespace tx {

EQProcessor::EQProcessor(double sr, int channels)
    : sr_(sr)
    , hp1_(channels)
    , hp2_(channels)
    , lp1_(channels)
    , lp2_(channels)
    , bands_(8, Biquad(channels))
{
    for (int i = 0; i < 8; ++i) {
        f_[std::size_t(i)] = QStringLiteral("f%1").arg(i);
        g_[std::size_t(i)] = QStringLiteral("g%1").arg(i);
        q_[std::size_t(i)] = QStringLiteral("q%1").arg(i);
    }
    eqBands();
    defaultValue(AudioFXKind::eq, g_[0]); // builds the shared tables off the render thread
}

void EQProcessor::prepare(double sampleRate, int)
{
    sr_ = sampleRate;
    reset();
}

void EQProcessor::reset()
{
    for (Biquad* b : {&hp1_, &hp2_, &lp1_, &lp2_})
        b->reset();
    for (Biquad& b : bands_)
        b.reset();
}

void EQProcessor::process(float* const* buffers, int channels, int frames, const AudioFX& fx)
{
    const double hp = clampedValue(fx, QStringLiteral("hp"));
    const double lp = clampedValue(fx, QStringLiteral("lp")) * 1000;
    if (hp > 15) {
        hp1_.set(Biquad::Kind::highpass, hp, 0.54, 0, sr_);
        hp2_.set(Biquad::Kind::highpass, hp, 1.31, 0, sr_);
        hp1_.run(buffers, channels, frames);
        hp2_.run(buffers, channels, frames);
    }
    if (lp < 19500) {
        lp1_.set(Biquad::Kind::lowpass, lp, 0.54, 0, sr_);
        lp2_.set(Biquad::Kind::lowpass, lp, 1.31, 0, sr_);
        lp1_.run(buffers, channels, frames);
        lp2_.run(buffers, channels, frames);
    }
    const auto& table = eqBands();
    for (std::size_t i = 0; i < 8; ++i) {
        const double g = clampedValue(fx, g_[i]);
        if (std::abs(g) <= 0.01)
            continue;
        const QString& type = table[qsizetype(i)].type;
        const bool peak = type == QLatin1String("pk");
        const Biquad::Kind kind = type == QLatin1String("ls") ? Biquad::Kind::lowShelf
            : type == QLatin1String("hs")                     ? Biquad::Kind::highShelf
                                                              : Biquad::Kind::peak;
        const double q = peak ? clampedValue(fx, q_[i]) : 0.707;
        bands_[i].set(kind, clampedValue(fx, f_[i]), q, g, sr_);
        bands_[i].run(buffers, channels, frames);
    }
}

} // namespace tx
