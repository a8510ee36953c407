// A small catalogue of test kernels, installed once per test program before the first lookup.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/hvfx.h"

#include <array>
#include <mutex>

namespace tx::test {

// Left unchanged, right halved; notes every block size and parameter change it gets.
class RecordingKernel : public FXKernel {
public:
    using FXKernel::FXKernel;
    void prepare(double sampleRate, int maxFrames) override
    {
        FXKernel::prepare(sampleRate, maxFrames);
        preparedMax = maxFrames;
    }
    void parametersChanged(int i) override { changes[std::size_t(i)] += 1; }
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

inline QList<FXParam> recordingParams()
{
    return {FXParam::db(QStringLiteral("gain"), QStringLiteral("Gain"), -24, 24, 0),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 50),
        FXParam::choice(QStringLiteral("mode"), QStringLiteral("Mode"),
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1)};
}

inline void installTestCatalog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FXSpec rec;
        rec.code = QStringLiteral("TREC");
        rec.name = QStringLiteral("Recorder");
        rec.category = QStringLiteral("Dynamics");
        rec.summary = QStringLiteral("Notes what it gets");
        rec.params = recordingParams();
        rec.presets = {{QStringLiteral("Short"), {6}}, {QStringLiteral("Full"), {-3, 20, 2}}};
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

        HVFX::installCatalog({rec, vocal, dup, odd},
            {QStringLiteral("Vocal"), QStringLiteral("Dynamics"), QStringLiteral("EQ"),
                HVFX::cantrelleCategory});
    });
}

} // namespace tx::test
