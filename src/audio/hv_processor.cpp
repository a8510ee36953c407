/*
 * Puts one kernel behind the processor interface. The constructor makes the kernel, loads the
 * defaults and prepares it; setParameters later passes on just the values that differ from
 * applied_. process cuts a call of any length into pieces the kernel can take and records the peak
 * before and after each. Channels past the second are left as they are.
 */
#include "audio/hv_processor.h"

#include "audio/fx_kernel.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
float blockPeak(const float* a, const float* b, int n)
{
    float p = 0;
    for (int i = 0; i < n; ++i)
        p = std::max({p, std::abs(a[i]), std::abs(b[i])});
    return p;
}
} // namespace

HVProcessor::HVProcessor(const FXSpec& effectDef, double sr)
    : spec_(effectDef)
    , mono_(block, 0)
{
    const int count = int(spec_.params.size());
    std::unique_ptr<FXKernel> made = spec_.make ? spec_.make(count) : nullptr;
    // With no factory, or one that returns null, a plain FXKernel takes its place, so kernel_ is
    // never null and the sound passes unchanged.
    kernel_ = made ? std::shared_ptr<FXKernel>(std::move(made)) : std::make_shared<FXKernel>(count);
    for (int i = 0; i < count; ++i) {
        const auto def = float(spec_.params[std::size_t(i)].def);
        kernel_->setParam(i, def);
        applied_.push_back(def);
    }
    // Comes after the slots are filled, so a kernel that reads its parameters in prepare finds the
    // defaults and not zeros.
    kernel_->prepare(sr, block);
}

HVProcessor::~HVProcessor() = default;

void HVProcessor::prepare(double sampleRate, int)
{
    // The kernel is sized for block whatever the caller's maximum, because process never hands it
    // more.
    kernel_->prepare(sampleRate, block);
}

void HVProcessor::reset()
{
    kernel_->reset();
}

int HVProcessor::latencySamples() const
{
    return kernel_->latencySamples();
}

void HVProcessor::setParameters(const AudioFX& fx)
{
    for (int i = 0; i < int(spec_.params.size()); ++i) {
        const ParamDescriptor& p = spec_.params[std::size_t(i)];
        const auto it = fx.params.constFind(QString::fromStdString(p.key));
        const float value = it != fx.params.constEnd() ? FXParams::kernelValue(p, *it) : float(p.def);
        float& last = applied_[std::size_t(i)];
        if (value != last) {
            last = value;
            // The slot is written first, since the kernel's setParameters may read it back through
            // p(i).
            kernel_->setParam(i, value);
            kernel_->setParameters(i);
        }
    }
}

void HVProcessor::process(float* const* buffers, int channels, int frames)
{
    if (channels < 1 || frames < 1)
        return;
    for (int o = 0; o < frames; o += block) {
        // 10000 frames are run as 4096, 4096 and 1808.
        const int n = std::min(block, frames - o);
        if (channels >= 2) {
            float* L = buffers[0] + o;
            float* R = buffers[1] + o;
            kernel_->raiseMeter(FXKernel::inputPeak, blockPeak(L, R, n));
            kernel_->process(L, R, n);
            kernel_->raiseMeter(FXKernel::outputPeak, blockPeak(L, R, n));
        } else {
            float* x = buffers[0] + o;
            float* m = mono_.data();
            // The kernel works in place on two channels, so the second needs its own copy of the
            // input.
            std::copy_n(x, n, m);
            kernel_->raiseMeter(FXKernel::inputPeak, blockPeak(x, m, n));
            kernel_->process(x, m, n);
            // Halving the sum keeps the level: equal outputs on both sides come back as they were.
            for (int i = 0; i < n; ++i)
                x[i] = (x[i] + m[i]) * 0.5f;
            // The result is in x alone by now; m still holds the kernel's right output, so x is
            // passed twice.
            kernel_->raiseMeter(FXKernel::outputPeak, blockPeak(x, x, n));
        }
    }
}

} // namespace tx
