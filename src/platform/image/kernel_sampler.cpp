#include "platform/image/kernel_sampler.h"

#include "platform/image/bilinear.h"

namespace tx {

Pixel KernelSampler::sampleNearEdge(double x, double y) const
{
    return sampleBilinear(TileView {const_cast<float*>(data_), stride_, rect_}, x, y);
}

} // namespace tx
