/*
 * Stores the parameter slots and meters of a kernel and supplies default virtual methods that let
 * sound through unchanged.
 */
#include "audio/fx_kernel.h"

#include <algorithm>

namespace tx {

FXKernel::FXKernel(int paramCount)
    : paramCount_(paramCount)
    , params_(std::make_unique<std::atomic<float>[]>(std::size_t(std::max(paramCount, 1))))
{
    for (int i = 0; i < std::max(paramCount, 1); ++i)
        params_[std::size_t(i)].store(0, std::memory_order_relaxed);
    for (auto& m : meters_)
        m.store(0, std::memory_order_relaxed);
}

FXKernel::~FXKernel() = default;

void FXKernel::raiseMeter(Meter m, float v)
{
    auto& slot = meters_[m];
    // Load and store are separate steps, so this relies on a single raising thread: two could
    // replace a higher peak with a lower one. A NaN fails the comparison and is ignored.
    if (v > slot.load(std::memory_order_relaxed))
        slot.store(v, std::memory_order_relaxed);
}

void FXKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    reset();
}

void FXKernel::reset()
{
}

void FXKernel::setParameters(int)
{
}

void FXKernel::process(float*, float*, int)
{
}

void FXKernel::loadState(const std::vector<float>&)
{
}

} // namespace tx
