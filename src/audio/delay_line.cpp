/*
 * Allocates and clears the ring, whose power-of-two size lets a mask wrap positions.
 */
#include "audio/delay_line.h"

#include <algorithm>

namespace tx {

DelayLine::DelayLine(int maxSamples)
{
    // 76799 samples need 76803, so the ring gets 131072.
    while (size_ < maxSamples + 4)
        size_ *= 2;
    mask_ = size_ - 1;
    buf_ = std::make_unique<float[]>(std::size_t(size_)); // value-initialised: zeros
}

void DelayLine::clear()
{
    std::fill_n(buf_.get(), size_, 0.0f);
    w_ = 0;
}

} // namespace tx
