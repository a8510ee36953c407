/*
 * Renders the sound of worn media sample by sample. The input goes into a wobbling delay and a
 * fixed dry delay; the wobbling copy is narrowed, filtered and saturated, then noise is added and
 * the result is mixed with the dry copy. wobbleDepth() sets both the swing of the wet delay and,
 * through latencySamples(), the dry delay, so the two paths stay aligned when the wow knob or mode
 * changes. The tone filters are redesigned in process() when mode or wear changes.
 */
#include "audio/kernels/vinyl_kernel.h"

#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

// The order is a contract: process() and wobbleDepth() test for index 1 (cassette) and 2 (radio),
// and process() treats other values as a record. The presets store these indices too.
const QStringList& VinylKernel::modes()
{
    static const QStringList m {
        QStringLiteral("Vinyl Record"), QStringLiteral("Cassette Tape"), QStringLiteral("Old Radio")};
    return m;
}

FXSpec VinylKernel::effectDef()
{
    FXSpec s = fxRow("vinl", "Vinyl & Cassette", "Filter & Lo-Fi");
    s.summary = QStringLiteral("Record crackle, tape hiss, wow and flutter and worn-out tone");
    s.params = {
        FXParams::choice("mode", "Source", modes(), 0),
        FXParams::pct("crk", "Crackle", 40),
        FXParams::pct("hiss", "Noise", 25),
        FXParams::pct("wow", "Wow & Flutter", 30),
        FXParams::pct("wear", "Wear", 30),
        FXParams::pct("mono", "Mono", 20),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Dusty Record",
            {{"mode", 0}, {"crk", 50}, {"hiss", 25}, {"wow", 25}, {"wear", 35}, {"mono", 20}, {"mix", 100}}),
        fxPreset("Lo-Fi Beat Tape",
            {{"mode", 1}, {"crk", 10}, {"hiss", 35}, {"wow", 45}, {"wear", 40}, {"mono", 10}, {"mix", 100}}),
        fxPreset("Old Radio",
            {{"mode", 2}, {"crk", 15}, {"hiss", 30}, {"wow", 10}, {"wear", 50}, {"mono", 100}, {"mix", 100}}),
        fxPreset("Subtle Warmth",
            {{"mode", 0}, {"crk", 15}, {"hiss", 10}, {"wow", 10}, {"wear", 15}, {"mono", 0}, {"mix", 60}}),
        fxPreset("Worn Cassette",
            {{"mode", 1}, {"crk", 5}, {"hiss", 50}, {"wow", 70}, {"wear", 70}, {"mono", 20}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<VinylKernel>(count); };
    return s;
}

void VinylKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // 960 samples at 48 kHz. The longest wobble read, on a cassette with wow at 100, is 2.3 × 57.6
    // + 2, about 134 samples.
    for (DelayLine* d : {&dL_, &dR_, &dryL_, &dryR_})
        *d = DelayLine(int(0.02 * sampleRate));
    crackleF_.set(BQ::Kind::highpass, 1500, 0.7, 0, sampleRate);
    hissF_.set(BQ::Kind::highpass, 4000, 0.5, 0, sampleRate);
    rumbleF_.set(BQ::Kind::lowpass, 40, 0.7, 0, sampleRate);
    // Matches no mode, so the next block designs the tone filters for the new rate.
    lastMode_ = -1;
    reset();
}

float VinylKernel::wobbleDepth() const
{
    // Cassettes wobble twice as deep and faster than records.
    const bool cassette = int(std::round(p(mode))) == 1;
    // Wow 30 on a record at 48 kHz gives 0.3 × 48000 × 0.0006 = 8.64 samples, and so a latency of
    // 10.
    return p(wow) / 100 * float(sampleRate()) * (cassette ? 0.0012f : 0.0006f);
}

void VinylKernel::reset()
{
    for (DelayLine* d : {&dL_, &dR_, &dryL_, &dryR_})
        d->clear();
    for (BQ* f : {&lpL_, &lpR_, &hpL_, &hpR_, &crackleF_, &hissF_, &rumbleF_})
        f->reset();
    noise_ = Noise {};
    wow_.reset();
    flutter_.reset();
    pop_ = 0;
}

void VinylKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const int md = int(std::round(p(mode)));
    const bool vinyl = md != 1 && md != 2;
    const float c = p(crk) / 100;
    const float h = p(hiss) / 100;
    const float r = p(wear) / 100;
    const float keep = 1 - p(mono) / 100;
    const float m = p(mix) / 100;
    if (md != lastMode_ || r != lastWear_) {
        lastMode_ = md;
        lastWear_ = r;
        // Wear narrows the band. A radio at wear 50 passes 350 to 3250 Hz; a cassette or record
        // loses treble while its low limit stays put.
        const double hp = md == 1 ? 40.0 : md == 2 ? 250 + 200 * double(r) : 30.0;
        const double lp = md == 1 ? 12000 - 6000 * double(r)
            : md == 2             ? 4000 - 1500 * double(r)
                                  : 16000 - 9000 * double(r);
        lpL_.set(BQ::Kind::lowpass, lp, 0.7, 0, sr);
        hpL_.set(BQ::Kind::highpass, hp, 0.7, 0, sr);
        lpR_ = lpL_;
        hpR_ = hpL_;
    }
    const float ds = wobbleDepth();
    // Whole samples, so that the dry path is not smoothed by interpolation; a read of d is d − 1
    // samples late.
    const int dryRead = latencySamples() + 1;
    const double wowHz = md == 1 ? 1.1 : 0.55;
    const double flutterHz = md == 1 ? 9.0 : 6.0;
    const float g = 1 + r * (md == 2 ? 6.0f : 2.5f);
    // Scales the saturated signal so that an input of 1 still comes out as 1, whatever the drive
    // g.
    const float n = 1 / std::tanh(g);
    // Squaring gives fine control at low settings. Crackle 40 on a record yields 0.00032, about 15
    // clicks a second at 48 kHz.
    const float pr = c * c * 0.002f * (vinyl ? 1.0f : 0.15f); // clicks per sample
    const float hissLevel = md == 1 ? 0.03f : 0.012f;
    for (int i = 0; i < frames; ++i) {
        const float w1 = wow_.next(wowHz, sr, LFO::Shape::sine);
        const float w2 = flutter_.next(flutterHz, sr, LFO::Shape::sine);
        // The centre is ds + 2, which is ds + 1 samples late. With ds at 8.64 that is 9.64
        // samples, and the dry path, in whole samples, is 10 late.
        const float D = (w1 + 0.3f * w2 + 1) * ds + 2;
        dL_.write(left[i]);
        dR_.write(right[i]);
        dryL_.write(left[i]);
        dryR_.write(right[i]);
        float xl = dL_.read(D), xr = dR_.read(D);
        // With keep at 1 the stereo image is untouched; at 0 both sides become mid.
        const float mid = (xl + xr) / 2;
        xl = mid + (xl - mid) * keep;
        xr = mid + (xr - mid) * keep;
        const float tl = std::tanh(lpL_.run(hpL_.run(xl)) * g);
        const float tr = std::tanh(lpR_.run(hpR_.run(xr)) * g);
        const float z = noise_.next();
        // One noise value decides both whether a click starts and its polarity. With crackle at 0,
        // pr is 0 and the test cannot pass.
        if (pr > std::fabs(z))
            pop_ = z > 0 ? 0.6f : -0.6f;
        const float cr = crackleF_.run(pop_);
        pop_ *= 0.6f; // each click decays within a few samples
        const float hs = hissF_.run(noise_.next());
        const float rb = vinyl ? rumbleF_.run(noise_.next()) : 0.0f;
        // Crackle also scales the loudness of the clicks, on top of their rate.
        const float S = cr * c * 0.5f + hs * h * hissLevel + rb * h * 0.08f;
        const float dl = dryL_.at(dryRead), dr = dryR_.at(dryRead);
        // A crossfade written as dry plus a share of the difference: m = 1 leaves the wet signal
        // alone, m = 0 the delayed dry one.
        left[i] = dl + m * (tl * n + S - dl);
        right[i] = dr + m * (tr * n + 0.9f * S - dr); // the noise is slightly weaker on the right
    }
}

} // namespace tx
