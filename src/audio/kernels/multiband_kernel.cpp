#include "audio/kernels/multiband_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec MultibandKernel::effectDef()
{
    FXSpec s = fxRow("mbcp", "Multiband Compressor", "Dynamics");
    s.summary = QStringLiteral("Three-band compressor — control lows, mids and highs separately");
    s.params = {
        FXParam::hz(QStringLiteral("lox"), QStringLiteral("Low / Mid"), 60, 500, 150),
        FXParam::hz(QStringLiteral("hix"), QStringLiteral("Mid / High"), 1000, 10000, 3000),
        FXParam::db(QStringLiteral("thrL"), QStringLiteral("Low Threshold"), -50, 0, -18),
        FXParam::db(QStringLiteral("thrM"), QStringLiteral("Mid Threshold"), -50, 0, -18),
        FXParam::db(QStringLiteral("thrH"), QStringLiteral("High Threshold"), -50, 0, -18),
        FXParam::num(QStringLiteral("ratio"), QStringLiteral("Ratio"), 1, 10, 3, QStringLiteral(":1")),
        FXParam::ms(QStringLiteral("atk"), QStringLiteral("Attack"), 0.5f, 100, 10, true),
        FXParam::ms(QStringLiteral("rel"), QStringLiteral("Release"), 20, 1000, 150, true),
        FXParam::db(QStringLiteral("gL"), QStringLiteral("Low Gain"), -12, 12, 0),
        FXParam::db(QStringLiteral("gM"), QStringLiteral("Mid Gain"), -12, 12, 0),
        FXParam::db(QStringLiteral("gH"), QStringLiteral("High Gain"), -12, 12, 0),
        FXParam::db(QStringLiteral("out"), QStringLiteral("Output"), -12, 12, 0),
    };
    s.presets = {
        {QStringLiteral("Master Polish"), {120, 4000, -16, -14, -16, 2, 20, 200, 1, 0, 1, 0}},
        {QStringLiteral("Tame the Low End"), {150, 3000, -24, 0, 0, 4, 15, 150, 0, 0, 0, 0}},
        {QStringLiteral("De-Harsh Highs"), {150, 4000, 0, 0, -26, 3, 5, 100, 0, 0, 0, 0}},
        {QStringLiteral("Vocal Even-Out"), {200, 3500, -20, -18, -22, 3, 8, 120, 0, 1, 1, 0}},
    };
    s.make = [](int count) { return std::make_unique<MultibandKernel>(count); };
    return s;
}

void MultibandKernel::allocate(double, int)
{
    lastLo_ = lastHi_ = -1; // the splitters are designed for the rate at the next block
}

void MultibandKernel::reset()
{
    sL_.reset();
    sR_.reset();
    gr_.fill(0);
}

void MultibandKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(lox) != lastLo_ || p(hix) != lastHi_) {
        lastLo_ = p(lox);
        lastHi_ = p(hix);
        sL_.set(lastLo_, lastHi_, sr);
        sR_ = sL_;
    }
    const std::array<float, 3> t {p(thrL), p(thrM), p(thrH)};
    const float s = 1 - 1 / std::max(p(ratio), 1.0f);
    const float ca = Env::coef(p(atk), sr);
    const float cr = Env::coef(p(rel), sr);
    const std::array<float, 3> G {hvDbToGain(p(gL)), hvDbToGain(p(gM)), hvDbToGain(p(gH))};
    const float o = hvDbToGain(p(out));
    std::array<float, 3> peak {};
    for (int i = 0; i < frames; ++i) {
        const Split3::Bands bl = sL_.split(left[i]);
        const Split3::Bands br = sR_.split(right[i]);
        const std::array<float, 3> l {bl.low, bl.mid, bl.high};
        const std::array<float, 3> r {br.low, br.mid, br.high};
        std::array<float, 3> k {};
        for (std::size_t b = 0; b < 3; ++b) {
            const float level = hvGainToDB(std::max(std::fabs(l[b]), std::fabs(r[b])));
            const float want = std::max(level - t[b], 0.0f) * s; // hard knee
            gr_[b] = want + (gr_[b] - want) * (gr_[b] < want ? ca : cr);
            peak[b] = std::max(peak[b], gr_[b]);
            k[b] = hvDbToGain(-gr_[b]) * G[b];
        }
        left[i] = (l[0] * k[0] + l[1] * k[1] + l[2] * k[2]) * o;
        right[i] = (r[0] * k[0] + r[1] * k[1] + r[2] * k[2]) * o;
    }
    reportGR(*std::max_element(peak.begin(), peak.end()));
}

} // namespace tx
