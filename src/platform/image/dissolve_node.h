// Inside the image layer: the node of a dissolve strictly between its ends ("CIDissolveTransition"),
// from the first input toward the second. Exposed, as BgraNode is, so that a renderer that knows
// other samples of the same two pictures (a decoder's YUV planes) can mix those with the very
// weight this node uses.
#pragma once

#include "platform/image/image_node.h"

namespace tx {

class DissolveNode : public PointNode {
public:
    // `time` in (0, 1): the weight of `to`.
    DissolveNode(const ImageRect& extent, NodePtr from, NodePtr to, double time);

    double time() const { return time_; }
    const NodePtr& from() const { return inputs()[0]; }
    const NodePtr& to() const { return inputs()[1]; }

private:
    double time_;
};

} // namespace tx
