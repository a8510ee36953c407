#include "platform/speech/voice_activity.h"

#include "platform/dsp/real_fft.h"

#include <algorithm>
#include <cmath>

namespace tx::VoiceActivity {

namespace {

constexpr int frameLog2 = 9; // 512 samples: 32 ms
constexpr int frameSize = 1 << frameLog2;
constexpr int hop = 160; // 10 ms
constexpr int lowBin = 10; // 312 Hz at 31.25 Hz a bin
constexpr int highBin = 110; // 3.44 kHz
constexpr int bandBins = highBin - lowBin;
// The background of a bin: this quantile of its level over ±1.5 s, found every quarter second.
constexpr int backgroundReach = 150;
constexpr int backgroundStep = 25;
constexpr double backgroundQuantile = 0.1;
// Standing out: 8 dB over the background, and within 45 dB of the loudest bin of the band around
// that time, so that the faint leakage of a ringing note around its own bins does not count while
// speech is judged alike at any level; and over −110 dB (a full-scale sine is 0 dB in its bin),
// clear of a 16-bit recording's own noise (−126 dB a bin). Changing: 6 dB between the frames 30 ms
// before and after.
constexpr float standsOut = 6.31f;
constexpr float withinLoudest = 3.16e-5f;
constexpr float floorLevel = 1e-11f;
constexpr float changes = 4.0f;
constexpr int changeLag = 3;
// A frame is busy when this share of the band's bins stands out and changes; a frame is speech
// when this share of the frames within ±0.25 s is busy.
constexpr double busyShare = 0.12;
constexpr int densityReach = 25;
constexpr double densityShare = 0.45;
// Stretches closer than this are one.
constexpr double joinGap = 0.3;

// The speech band's power spectrum of every frame, smoothed over three neighbouring bins and
// three neighbouring frames (which keeps noise from standing out of its own background by chance).
std::vector<float> bandSpectra(const std::int16_t* samples, std::size_t count, int frames)
{
    RealFFT fft(frameLog2);
    std::vector<float> window(frameSize);
    hannWindow(window.data(), frameSize);
    std::vector<float> re(frameSize / 2), im(frameSize / 2), power(frameSize / 2);
    // A full-scale sine's peak bin: the Hann window's sum over two, doubled by the transform.
    const float unit = 1.0f / (float(frameSize) * float(frameSize) / 4.0f);
    std::vector<float> raw(std::size_t(frames) * bandBins);
    for (int t = 0; t < frames; ++t) {
        const std::size_t at = std::size_t(t) * hop;
        for (int i = 0; i < frameSize / 2; ++i) {
            const std::size_t even = at + std::size_t(2 * i);
            re[std::size_t(i)]
                = even < count ? float(samples[even]) / 32768.0f * window[std::size_t(2 * i)] : 0;
            im[std::size_t(i)]
                = even + 1 < count ? float(samples[even + 1]) / 32768.0f * window[std::size_t(2 * i + 1)] : 0;
        }
        fft.forward(re.data(), im.data());
        for (int k = lowBin - 1; k <= highBin; ++k)
            power[std::size_t(k)]
                = (re[std::size_t(k)] * re[std::size_t(k)] + im[std::size_t(k)] * im[std::size_t(k)]) * unit;
        float* row = raw.data() + std::size_t(t) * bandBins;
        for (int k = lowBin; k < highBin; ++k)
            row[k - lowBin]
                = (power[std::size_t(k - 1)] + power[std::size_t(k)] + power[std::size_t(k + 1)]) / 3;
    }
    std::vector<float> smooth(raw.size());
    for (int t = 0; t < frames; ++t) {
        const int before = std::max(t - 1, 0), after = std::min(t + 1, frames - 1);
        for (int j = 0; j < bandBins; ++j)
            smooth[std::size_t(t) * bandBins + std::size_t(j)]
                = (raw[std::size_t(before) * bandBins + std::size_t(j)]
                      + raw[std::size_t(t) * bandBins + std::size_t(j)]
                      + raw[std::size_t(after) * bandBins + std::size_t(j)])
                / 3;
    }
    return smooth;
}

// Each bin's background at every `backgroundStep`-th frame.
std::vector<float> backgrounds(const std::vector<float>& spectra, int frames)
{
    const int blocks = (frames + backgroundStep - 1) / backgroundStep;
    std::vector<float> out(std::size_t(blocks) * bandBins);
    std::vector<float> column;
    for (int b = 0; b < blocks; ++b) {
        const int centre = b * backgroundStep + backgroundStep / 2;
        const int first = std::max(0, centre - backgroundReach);
        const int last = std::min(frames, centre + backgroundReach + 1);
        for (int j = 0; j < bandBins; ++j) {
            column.clear();
            for (int t = first; t < last; ++t)
                column.push_back(spectra[std::size_t(t) * bandBins + std::size_t(j)]);
            const auto nth = column.begin() + std::ptrdiff_t(double(column.size() - 1) * backgroundQuantile);
            std::nth_element(column.begin(), nth, column.end());
            out[std::size_t(b) * bandBins + std::size_t(j)] = *nth;
        }
    }
    return out;
}

std::vector<char> busyFrames(const std::int16_t* samples, std::size_t count, int frames)
{
    const std::vector<float> spectra = bandSpectra(samples, count, frames);
    const std::vector<float> background = backgrounds(spectra, frames);
    std::vector<char> busy(std::size_t(frames), 0);
    for (int t = 0; t < frames; ++t) {
        const float* before = spectra.data() + std::size_t(std::max(t - changeLag, 0)) * bandBins;
        const float* after = spectra.data() + std::size_t(std::min(t + changeLag, frames - 1)) * bandBins;
        const float* level = background.data() + std::size_t(t / backgroundStep) * bandBins;
        // The loudest bin of the two frames compared.
        float loudest = 0;
        for (int j = 0; j < bandBins; ++j)
            loudest = std::max({loudest, before[j], after[j]});
        const float floor = std::max(floorLevel, loudest * withinLoudest);
        int lit = 0;
        for (int j = 0; j < bandBins; ++j) {
            const float hi = std::max(before[j], after[j]);
            const float lo = std::min(before[j], after[j]);
            if (hi > level[j] * standsOut && hi > floor && hi > lo * changes)
                ++lit;
        }
        busy[std::size_t(t)] = lit >= busyShare * bandBins;
    }
    return busy;
}

} // namespace

std::vector<Span> speech(const std::int16_t* samples, std::size_t count)
{
    std::vector<Span> spans;
    if (count == 0)
        return spans;
    const int frames = count <= std::size_t(frameSize) ? 1 : int((count - frameSize) / hop) + 1;
    const std::vector<char> busy = busyFrames(samples, count, frames);
    // Busy frames within reach of each frame, as a running sum.
    std::vector<int> sum(std::size_t(frames) + 1, 0);
    for (int t = 0; t < frames; ++t)
        sum[std::size_t(t) + 1] = sum[std::size_t(t)] + busy[std::size_t(t)];
    const double centre = double(frameSize) / 2 / sampleRate;
    for (int t = 0; t < frames; ++t) {
        const int first = std::max(0, t - densityReach), last = std::min(frames, t + densityReach + 1);
        // Near the ends of the sound the window is the full width, as if silence lay beyond.
        if (sum[std::size_t(last)] - sum[std::size_t(first)] < densityShare * (2 * densityReach + 1))
            continue;
        const double time = double(t) * hop / sampleRate + centre;
        if (!spans.empty() && time - spans.back().end <= joinGap)
            spans.back().end = time;
        else
            spans.push_back({time, time});
    }
    const double length = double(count) / sampleRate;
    for (Span& s : spans) {
        s.start = std::max(0.0, s.start - centre);
        s.end = std::min(length, s.end + centre);
    }
    return spans;
}

bool touches(const std::vector<Span>& spans, double start, double end)
{
    return std::any_of(spans.begin(), spans.end(),
        [&](const Span& s) { return start <= s.end + wordMargin && end >= s.start - wordMargin; });
}

} // namespace tx::VoiceActivity
