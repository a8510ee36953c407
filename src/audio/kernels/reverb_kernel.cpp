/*
 * Feeds the sum of both channels through one pre-delay into two separate banks of combs and
 * all-passes, then cross-mixes the two tails by Width and adds them to the input. prepare
 * allocates the loops for the largest scale, so a change of room type in process only moves loop
 * lengths and allocates nothing. Until prepare has run there are no loops, and process leaves the
 * sound alone.
 */
#include "audio/kernels/reverb_kernel.h"

#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tx {

namespace {
// Loop lengths in samples at 44.1 kHz; the right channel adds `spread`.
constexpr std::array<int, 8> combT {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> apT {556, 441, 341, 225};
constexpr int spread = 23;
constexpr std::array<double, 3> typeScale {0.85, 1.35, 0.6}; // Plate, Hall, Room
// Must stay above the largest entry of typeScale, now 1.35; otherwise applyType would cut loops to
// their capacity and shift their tuning.
constexpr double scaleMax = 1.4; // the largest scale the buffers are sized for
} // namespace

// len starts at full capacity and gets its real value only from applyType. It is initialised from
// cap, so cap has to stay declared before it in Loop.
ReverbKernel::Loop::Loop(int n)
    : buf(std::make_unique<float[]>(std::size_t(std::max(2, n))))
    , cap(std::max(2, n))
    , len(cap)
{
}

FXSpec ReverbKernel::effectDef()
{
    FXSpec s = fxRow("rvrb", "Plate / Hall Reverb", "Space & Width");
    s.summary = QStringLiteral("Lush plate, hall and room reverbs");
    // In the order of enum Param, whose values process hands to p(); the presets go by key
    // instead.
    s.params = {
        FXParams::pct("size", "Size / Decay", 60),
        FXParams::pct("damp", "Damping", 40),
        FXParams::ms("pre", "Pre-Delay", 0, 200, 20, false),
        FXParams::pct("width", "Width", 100),
        FXParams::pct("mix", "Mix", 25),
        FXParams::choice(
            "type", "Type", {QStringLiteral("Plate"), QStringLiteral("Hall"), QStringLiteral("Room")}, 0),
    };
    s.presets = {
        fxPreset("Vocal Plate",
            {{"size", 55}, {"damp", 35}, {"pre", 30}, {"width", 100}, {"mix", 22}, {"type", 0}}),
        fxPreset(
            "Big Hall", {{"size", 85}, {"damp", 45}, {"pre", 40}, {"width", 100}, {"mix", 30}, {"type", 1}}),
        fxPreset(
            "Drum Room", {{"size", 35}, {"damp", 50}, {"pre", 5}, {"width", 80}, {"mix", 20}, {"type", 2}}),
        fxPreset("Ambient Wash",
            {{"size", 97}, {"damp", 30}, {"pre", 60}, {"width", 100}, {"mix", 45}, {"type", 1}}),
    };
    s.make = [](int count) { return std::make_unique<ReverbKernel>(count); };
    return s;
}

void ReverbKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // At 44.1 kHz f is 1.4: the first left comb gets int(1562.4) + 2 = 1564 samples, of which Hall
    // uses int(1506.6) = 1506.
    const double f = sampleRate / 44100 * scaleMax;
    combsL_.clear();
    combsR_.clear();
    apsL_.clear();
    apsR_.clear();
    for (int t : combT) {
        combsL_.emplace_back(int(t * f) + 2);
        combsR_.emplace_back(int((t + spread) * f) + 2);
    }
    for (int t : apT) {
        apsL_.emplace_back(int(t * f) + 2);
        apsR_.emplace_back(int((t + spread) * f) + 2);
    }
    // 250 ms, more than the 200 ms that Pre-Delay can ask for.
    pre_ = DelayLine(int(sampleRate * 0.25));
    // No type index equals −1, so the next block fits the new loops, which until then are as long
    // as their buffers.
    lastType_ = -1;
    reset();
}

// Silences the tail but keeps the loop lengths and lastType_, which remain valid as long as the
// buffers do.
void ReverbKernel::reset()
{
    for (auto* bank : {&combsL_, &combsR_})
        for (Comb& c : *bank)
            c.clear();
    for (auto* bank : {&apsL_, &apsR_})
        for (Allpass& a : *bank)
            a.clear();
    pre_.clear();
}

void ReverbKernel::applyType(int t)
{
    if (t == lastType_)
        return;
    lastType_ = t;
    const double s = sampleRate() / 44100 * typeScale[std::size_t(std::clamp(t, 0, 2))];
    // Where a loop shrinks below its position, next() wraps to 0 on the following sample; what
    // lies past the new end stays in the buffer until the loop grows again or is cleared.
    auto fit = [s](Loop& loop, int length) { loop.len = std::min(loop.cap, int(length * s)); };
    for (std::size_t i = 0; i < combT.size(); ++i) {
        fit(combsL_[i], combT[i]);
        fit(combsR_[i], combT[i] + spread);
    }
    for (std::size_t i = 0; i < apT.size(); ++i) {
        fit(apsL_[i], apT[i]);
        fit(apsR_[i], apT[i] + spread);
    }
}

// Between prepare and the first block this equals the capacity. i is not range-checked and must be
// 0 to 7.
int ReverbKernel::combLength(int channel, int i) const
{
    const std::vector<Comb>& bank = channel == 0 ? combsL_ : combsR_;
    return bank.empty() ? 0 : bank[std::size_t(i)].len;
}

int ReverbKernel::combCapacity(int channel, int i) const
{
    const std::vector<Comb>& bank = channel == 0 ? combsL_ : combsR_;
    return bank.empty() ? 0 : bank[std::size_t(i)].cap;
}

void ReverbKernel::process(float* left, float* right, int frames)
{
    if (combsL_.empty() || frames <= 0)
        return; // not prepared: the input passes unchanged
    const double sr = sampleRate();
    applyType(int(std::round(p(type))));
    const float g = p(size) / 100 * 0.28f + 0.7f; // 0.7 … 0.98
    const float d = p(damp) / 100 * 0.6f;
    // A read of 1 returns the sample just written, so 1 stands for no pre-delay.
    const float D = std::max(1.0f, float(sr * p(pre) * 0.001));
    const float W = p(width) / 100;
    const float h = p(mix) / 100 * 1.2f;
    // wet1 + wet2 equals h at any width: at 100 each bank stays on its own side, at 0 both sides
    // get half of each. Mix 25 gives h = 0.3.
    const float wet1 = (W * 0.5f + 0.5f) * h;
    const float wet2 = (1 - W) * 0.5f * h;
    for (int i = 0; i < frames; ++i) {
        // A comb's gain at DC is 1 / (1 − g), 50 at the largest g, and eight of them add up; the
        // small factor makes room for that.
        pre_.write((left[i] + right[i]) * 0.015f);
        const float x = pre_.read(D);
        float uL = 0, uR = 0;
        for (Comb& c : combsL_)
            uL += c.run(x, g, d);
        for (Comb& c : combsR_)
            uR += c.run(x, g, d);
        for (Allpass& a : apsL_)
            uL = a.run(uL);
        for (Allpass& a : apsR_)
            uR = a.run(uR);
        left[i] += wet1 * uL + wet2 * uR;
        right[i] += wet2 * uL + wet1 * uR;
    }
}

} // namespace tx
