#include "tools/auto/beat_analysis.h"

#include "audio/biquad.h"
#include "platform/dsp/real_fft.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tx {

namespace {

constexpr int frameLength = 512;
constexpr int hop = 128;
constexpr int lagCount = 150; // lags 0 ... 149; only 56 ... 149 are filled
constexpr double framesPerMinute = 10335.9375; // 60 · 22,050 / 128

// log10 of the energy of every 512-sample frame, one frame per hop.
std::vector<float> frameEnergies(const float* x, int frames)
{
    std::vector<float> e(static_cast<std::size_t>(frames));
    for (int m = 0; m < frames; ++m) {
        const float* p = x + std::ptrdiff_t(m) * hop;
        float s = 0;
        for (int i = 0; i < frameLength; ++i)
            s += p[i] * p[i];
        e[std::size_t(m)] = std::log10(s + 0.000001f);
    }
    return e;
}

// Edges of the bands the attack measure splits a frame's spectrum into, in bins of 22,050 / 512 Hz:
// about an octave each from 43 Hz up, so a tone that swells in one band cannot mask a click in another.
constexpr std::array<int, 9> bandEdges {1, 3, 6, 12, 24, 48, 96, 160, 257};
constexpr int bandCount = int(bandEdges.size()) - 1;

// The rise of the sound at every frame: for each band, the rise of its log10 energy since the frame
// before (falls count as 0), summed over the bands. A steady or slowly swelling tone (a pad, a drone
// whose partials beat) rises in one band and only gradually; a click or a drum hit rises at once
// across the bands it covers. Energies are scaled like the sum of squares of the frame's samples, so
// the floor of 0.000001 means what it means in frameEnergies().
std::vector<float> bandRises(const float* x, int frames)
{
    RealFFT fft(9);
    std::array<float, frameLength> window {};
    hannWindow(window.data(), frameLength);
    // One-sided energy of the packed, doubled transform of a Hann-weighted frame, back to Σx².
    const float scale = 2.0f / (4.0f * frameLength * 0.375f);
    std::array<float, frameLength / 2> re {};
    std::array<float, frameLength / 2> im {};
    std::array<float, bandCount> before {};
    std::vector<float> rise(std::size_t(frames), 0.0f);
    for (int m = 0; m < frames; ++m) {
        const float* p = x + std::ptrdiff_t(m) * hop;
        for (int i = 0; i < frameLength / 2; ++i) {
            re[std::size_t(i)] = p[2 * i] * window[std::size_t(2 * i)];
            im[std::size_t(i)] = p[2 * i + 1] * window[std::size_t(2 * i + 1)];
        }
        fft.forward(re.data(), im.data());
        float total = 0;
        for (int b = 0; b < bandCount; ++b) {
            float energy = 0;
            for (int k = bandEdges[std::size_t(b)]; k < bandEdges[std::size_t(b) + 1]; ++k) {
                // Bin 256 (Nyquist) sits in im[0].
                const float r = k < frameLength / 2 ? re[std::size_t(k)] : im[0];
                const float i = k < frameLength / 2 ? im[std::size_t(k)] : 0.0f;
                energy += r * r + i * i;
            }
            const float level = std::log10(energy * scale + 0.000001f);
            if (m > 0)
                total += std::max(0.0f, level - before[std::size_t(b)]);
            before[std::size_t(b)] = level;
        }
        rise[std::size_t(m)] = total;
    }
    return rise;
}

// The mean of o[i]·o[i+lag] over the n − lag products, in single precision like the rest of the
// curve, divided in double.
double lagProduct(const std::vector<float>& o, int lag)
{
    const int n = int(o.size()) - lag;
    float dot = 0;
    for (int i = 0; i < n; ++i)
        dot += o[std::size_t(i)] * o[std::size_t(i + lag)];
    return double(dot) / double(n);
}

// Halves away from zero.
long nearest(double x)
{
    return std::lround(x);
}

// The onset strength of every frame: the band rises plus half again the rise of the low band's
// energy (`low`, returned), less the mean, floored at 0.
std::vector<float> onsetStrength(const std::vector<float>& samples, int frames, std::vector<float>& low)
{
    std::vector<float> lowpassed(samples);
    Biquad filter(1);
    filter.set(Biquad::Kind::lowpass, 150, 0.7, 0, beatRate);
    for (float& v : lowpassed)
        v = filter.tick(v, 0);

    const std::vector<float> e = bandRises(samples.data(), frames);
    low = frameEnergies(lowpassed.data(), frames);
    const std::vector<float>& b = low;
    std::vector<float> onset(std::size_t(frames), 0.0f);
    for (int m = 1; m < frames; ++m) {
        const auto i = std::size_t(m);
        onset[i] = e[i] + 1.5f * std::max(0.0f, b[i] - b[i - 1]);
    }
    float sum = 0;
    for (float v : onset)
        sum += v;
    const float mean = sum / float(frames);
    for (float& v : onset)
        v = std::max(0.0f, v - mean);
    return onset;
}

// The tempo lag (frames per beat, 57 … 148) whose onset self-product, with half its double's,
// scores best when weighted toward 120 BPM; -1 when none scores. `a` receives the products.
int tempoLag(const std::vector<float>& onset, int frames, std::vector<double>& a)
{
    a.assign(lagCount, 0.0);
    for (int lag = 56; lag < lagCount && lag < frames; ++lag)
        a[std::size_t(lag)] = lagProduct(onset, lag);

    int best = -1;
    double bestScore = -1;
    for (int lag = 57; lag <= 148; ++lag) {
        const double h = 2 * lag < frames ? 0.5 * lagProduct(onset, 2 * lag) : 0.0;
        const double bpm = framesPerMinute / lag;
        const double octave = std::log2(bpm / 120);
        const double weight = 0.6 + 0.4 * std::exp(-2 * octave * octave);
        const double score = weight * (a[std::size_t(lag)] + h);
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

// The lag refined between its neighbours by a parabola through the three products, by at most
// half a frame.
double refinedPeriod(const std::vector<double>& a, int best)
{
    const double before = a[std::size_t(best - 1)];
    const double at = a[std::size_t(best)];
    const double after = a[std::size_t(best + 1)];
    const double d = before - 2 * at + after;
    double period = best;
    if (d < 0)
        period = best + std::clamp(0.5 * (before - after) / d, -0.5, 0.5);
    return period;
}

// The first beat's frame (0 … best - 1) whose grid of beats a period apart holds the most onset.
int beatPhase(const std::vector<float>& onset, int frames, int best, double period)
{
    int phase = 0;
    double phaseSum = -1;
    for (int p = 0; p < best; ++p) {
        double s = 0;
        for (int k = 0;; ++k) {
            const long pos = nearest(p + k * period);
            if (pos >= frames)
                break;
            s += onset[std::size_t(pos)];
        }
        if (s > phaseSum) {
            phaseSum = s;
            phase = p;
        }
    }
    return phase;
}

// The upper quartile of the positive onsets: a beat snaps only to an onset this strong.
float onsetThreshold(const std::vector<float>& onset)
{
    std::vector<float> positive;
    for (float v : onset)
        if (v > 0)
            positive.push_back(v);
    std::sort(positive.begin(), positive.end());
    return positive.empty() ? 0.0f : positive[std::min(positive.size() * 3 / 4, positive.size() - 1)];
}

// The beats (frames) from the phase a period apart, each snapped to the strongest onset within an
// eighth of a period when that is strong enough, the grid following the snaps by three quarters.
std::vector<double> beatFrames(const std::vector<float>& onset, int frames, int phase, double period)
{
    const float threshold = onsetThreshold(onset);
    const long window = std::max(2L, long(std::floor(period / 8)));
    std::vector<double> positions;
    for (double x = phase;;) {
        const long c = nearest(x);
        if (c >= frames)
            break;
        const long from = std::max(0L, c - window);
        const long to = std::min(c + window, long(frames) - 1);
        long top = from;
        for (long f = from + 1; f <= to; ++f)
            if (onset[std::size_t(f)] > onset[std::size_t(top)])
                top = f;
        double beat = x;
        if (from <= to && onset[std::size_t(top)] >= threshold) {
            beat = double(top);
            x = 0.25 * x + 0.75 * double(top);
        }
        positions.push_back(beat);
        x += period;
    }
    return positions;
}

// The period as the least-squares slope of nine or more beats, where it lies within 3 % of the
// lag's; else the lag's.
double fittedPeriod(const std::vector<double>& positions, double period)
{
    if (positions.size() < 9)
        return period;
    const double count = double(positions.size());
    const double meanIndex = (count - 1) / 2;
    double meanPos = 0;
    for (double p : positions)
        meanPos += p;
    meanPos /= count;
    double cov = 0;
    double var = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        cov += (double(i) - meanIndex) * (positions[i] - meanPos);
        var += (double(i) - meanIndex) * (double(i) - meanIndex);
    }
    const double slope = cov / var;
    return std::abs(slope - period) / period < 0.03 ? slope : period;
}

// Every fourth beat from the one of four whose beats rise most in the low band.
std::vector<double> barStarts(const std::vector<double>& positions, const std::vector<double>& beats,
    const std::vector<float>& low, int frames)
{
    const std::vector<float>& b = low;
    std::array<double, 4> bar {};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const long k = std::min(nearest(positions[i]), long(frames) - 1);
        const auto ku = std::size_t(k);
        bar[i % 4] += k == 0 ? std::max(0.0f, b[0]) : std::max(0.0f, b[ku] - b[ku - 1]);
    }
    std::size_t barPhase = 0;
    double barBest = -1;
    for (std::size_t q = 0; q < 4; ++q)
        if (bar[q] > barBest) {
            barBest = bar[q];
            barPhase = q;
        }
    std::vector<double> out;
    for (std::size_t i = barPhase; i < beats.size(); i += 4)
        out.push_back(beats[i]);
    return out;
}

} // namespace

std::optional<Beats> beatsOfSamples(const std::vector<float>& samples)
{
    const long n = long(samples.size());
    if (n < 88201)
        return std::nullopt;
    const int frames = int((n - frameLength) / hop);

    std::vector<float> low;
    const std::vector<float> onset = onsetStrength(samples, frames, low);
    std::vector<double> a;
    const int best = tempoLag(onset, frames, a);
    if (best < 0)
        return std::nullopt;
    double period = refinedPeriod(a, best);
    const std::vector<double> positions
        = beatFrames(onset, frames, beatPhase(onset, frames, best, period), period);
    period = fittedPeriod(positions, period);

    Beats result;
    result.bpm = framesPerMinute / period;
    for (double p : positions)
        result.beats.push_back((p * hop + 448) / beatRate);
    result.downbeats = barStarts(positions, result.beats, low, frames);
    return result;
}

} // namespace tx
