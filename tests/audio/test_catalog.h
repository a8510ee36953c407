// A small catalogue of test kernels, and catalogue effects on it that a test hands to what it tests.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/hvfx.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace tx::test {

// Left unchanged, right halved; notes every block size and parameter change it gets.
class RecordingKernel : public FXKernel {
public:
    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override
    {
        preparedMax = maxFrames;
        FXKernel::prepare(sampleRate, maxFrames);
    }
    void setParameters(int i) override { changes[std::size_t(i)] += 1; }
    void process(float* left, float* right, int frames) override
    {
        if (blockCount < int(blocks.size()))
            blocks[std::size_t(blockCount)] = frames;
        ++blockCount;
        sawEqualSides = true;
        for (int i = 0; i < frames; ++i) {
            sawEqualSides = sawEqualSides && left[i] == right[i];
            right[i] *= 0.5f;
        }
        reportGR(3);
    }

    int preparedMax = 0;
    std::array<int, 8> blocks {};
    int blockCount = 0;
    bool sawEqualSides = false;
    std::array<int, 3> changes {};
};

// A plain delay of "frames" frames, which it reports as its latency.
class DelayKernel : public FXKernel {
public:
    using FXKernel::FXKernel;
    void prepare(double sampleRate, int frames) override
    {
        line_.assign(maxFrames, 0.0f);
        FXKernel::prepare(sampleRate, frames);
    }
    void reset() override
    {
        std::fill(line_.begin(), line_.end(), 0.0f);
        pos_ = 0;
    }
    void process(float* left, float* right, int frames) override
    {
        const int n = latencySamples();
        if (n <= 0 || std::size_t(n) > line_.size() / 2)
            return;
        for (int i = 0; i < frames; ++i) {
            const std::size_t w = pos_ % std::size_t(n);
            std::swap(left[i], line_[2 * w]);
            std::swap(right[i], line_[2 * w + 1]);
            ++pos_;
        }
    }
    int latencySamples() const override { return int(p(0)); }

    static constexpr std::size_t maxFrames = 2 * 5000;

private:
    std::vector<float> line_;
    std::size_t pos_ = 0;
};

inline std::vector<ParamDescriptor> recordingParams()
{
    return {FXParams::db("gain", "Gain", -24, 24, 0), FXParams::pct("mix", "Mix", 50),
        FXParams::choice("mode", "Mode", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1)};
}

// The test catalogue, made once (a value: nothing changes it).
inline std::shared_ptr<const AudioCatalog> testCatalog()
{
    static const std::shared_ptr<const AudioCatalog> catalog = [] {
        FXSpec rec;
        rec.code = QStringLiteral("TREC");
        rec.name = QStringLiteral("Recorder");
        rec.category = QStringLiteral("Dynamics");
        rec.summary = QStringLiteral("Notes what it gets");
        rec.params = recordingParams();
        rec.presets
            = {fxPreset("Short", {{"gain", 6}}), fxPreset("Full", {{"gain", -3}, {"mix", 20}, {"mode", 2}})};
        rec.make = [](int count) { return std::make_unique<RecordingKernel>(count); };

        FXSpec vocal = rec;
        vocal.code = QStringLiteral("TVOC");
        vocal.name = QStringLiteral("Vocal thing");
        vocal.category = HVFX::cantrelleCategory;
        vocal.cantrelle = true;

        FXSpec dup = rec;
        dup.name = QStringLiteral("Second with the same code");

        FXSpec odd = rec;
        odd.code = QStringLiteral("TODD");
        odd.category = QStringLiteral("Unlisted");

        FXSpec delay;
        delay.code = QStringLiteral("TDLY");
        delay.name = QStringLiteral("Delay");
        delay.category = QStringLiteral("Unlisted");
        delay.params = {FXParams::num("frames", "Frames", 0, 5000, 0)};
        delay.make = [](int count) { return std::make_unique<DelayKernel>(count); };

        return std::make_shared<const AudioCatalog>(QList<FXSpec> {rec, vocal, dup, odd, delay},
            QStringList {QStringLiteral("Vocal"), QStringLiteral("Dynamics"), QStringLiteral("EQ"),
                HVFX::cantrelleCategory});
    }();
    return catalog;
}

// Catalogue effects of their own on the test catalogue, as the root hands the program's to the
// builds and the audio hooks: a test reads them and their live kernels without touching another's.
inline std::shared_ptr<HVFX> testEffects()
{
    return std::make_shared<HVFX>(testCatalog());
}

// The test catalogue's entry with that code; it is there.
inline const FXSpec& testSpec(const char* code)
{
    const FXSpec* found = testCatalog()->effectDef(QString::fromLatin1(code));
    Q_ASSERT(found);
    return *found;
}

} // namespace tx::test
