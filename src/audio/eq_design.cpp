/*
 * Turns an equaliser effect's stored parameters into filter sections. eqValues reads and clamps
 * them, eqStages decides which of the twelve slots are on and with what settings, and eqResponseDB
 * adds up the level of those that are. The only state is the table of band shapes, filled once and
 * then just read.
 */
#include "audio/eq_design.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"

#include <cmath>

namespace tx {

const std::array<Biquad::Kind, 8>& eqBandKinds()
{
    // Built on the first call only, so later calls compare no strings. Entries 0 to 7 are read, so
    // eqBands() must hold at least eight.
    static const std::array<Biquad::Kind, 8> kinds = [] {
        std::array<Biquad::Kind, 8> out {};
        const auto& table = eqBands();
        for (std::size_t i = 0; i < out.size(); ++i) {
            const QString& type = table[qsizetype(i)].type;
            out[i] = type == QLatin1String("ls") ? Biquad::Kind::lowShelf
                : type == QLatin1String("hs")    ? Biquad::Kind::highShelf
                                                 : Biquad::Kind::peak;
        }
        return out;
    }();
    return kinds;
}

EQValues eqValues(const AudioFX& fx)
{
    EQValues v;
    v.hp = clampedValue(fx, QStringLiteral("hp"));
    v.lpKHz = clampedValue(fx, QStringLiteral("lp"));
    for (std::size_t i = 0; i < 8; ++i) {
        const QString n = QString::number(i);
        v.f[i] = clampedValue(fx, QStringLiteral("f") + n);
        v.g[i] = clampedValue(fx, QStringLiteral("g") + n);
        v.q[i] = eqBandKinds()[i] == Biquad::Kind::peak ? clampedValue(fx, QStringLiteral("q") + n) : 0.707;
    }
    return v;
}

EQStages eqStages(const EQValues& v)
{
    EQStages s {};
    const double lp = v.lpKHz * 1000;
    // Two sections each make the 24 dB/octave Butterworth cuts.
    if (v.hp > 15) {
        // At its corner frequency a section's gain equals its q, so the pair gives 0.54 × 1.31 ≈
        // 0.707, the −3 dB of a Butterworth cut.
        s[0] = {true, Biquad::Kind::highpass, v.hp, 0.54, 0};
        s[1] = {true, Biquad::Kind::highpass, v.hp, 1.31, 0};
    }
    if (lp < 19500) {
        s[2] = {true, Biquad::Kind::lowpass, lp, 0.54, 0};
        s[3] = {true, Biquad::Kind::lowpass, lp, 1.31, 0};
    }
    // Slots are fixed: band 3 is s[7] whether or not the cuts are on, which is what ties a
    // filter's memory in the processor to one band.
    for (std::size_t i = 0; i < 8; ++i)
        if (std::abs(v.g[i]) > 0.01)
            s[4 + i] = {true, eqBandKinds()[i], v.f[i], v.q[i], v.g[i]};
    return s;
}

double eqResponseDB(const EQStages& stages, double f, double sr)
{
    // Sections run in series, so their gains multiply and their decibels add: +6 and −2 give +4.
    // With every stage off the result is 0.
    double r = 0;
    for (const EQStage& s : stages)
        if (s.on)
            r += Biquad::magnitudeDB(Biquad::design(s.kind, s.f, s.q, s.gainDB, sr), f, sr);
    return r;
}

} // namespace tx
