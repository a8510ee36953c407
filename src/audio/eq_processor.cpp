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
    const auto& table = eqBands();
    for (std::size_t i = 0; i < 8; ++i) {
        const QString& type = table[qsizetype(i)].type;
        peak_[i] = type == QLatin1String("pk");
        kinds_[i] = type == QLatin1String("ls") ? Biquad::Kind::lowShelf
            : type == QLatin1String("hs")       ? Biquad::Kind::highShelf
                                                : Biquad::Kind::peak;
    }
    setParameters(makeAudioFX(AudioFXKind::eq));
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

void EQProcessor::setParameters(const AudioFX& fx)
{
    hp_.set(clampedValue(fx, QStringLiteral("hp")));
    lp_.set(clampedValue(fx, QStringLiteral("lp")));
    for (std::size_t i = 0; i < 8; ++i) {
        const QString n = QString::number(i);
        f_[i].set(clampedValue(fx, QStringLiteral("f") + n));
        g_[i].set(clampedValue(fx, QStringLiteral("g") + n));
        q_[i].set(peak_[i] ? clampedValue(fx, QStringLiteral("q") + n) : 0.707);
    }
}

void EQProcessor::process(float* const* buffers, int channels, int frames)
{
    const double hp = hp_.get();
    const double lp = lp_.get() * 1000;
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
    for (std::size_t i = 0; i < 8; ++i) {
        const double g = g_[i].get();
        if (std::abs(g) <= 0.01)
            continue;
        bands_[i].set(kinds_[i], f_[i].get(), q_[i].get(), g, sr_);
        bands_[i].run(buffers, channels, frames);
    }
}

} // namespace tx
