/*
 * Stores each flag before emitting, so listeners read the new value.
 */
#include "ui/collage/look_tools_b.h"

namespace tx {

void LookToolsB::setShowCollage(bool on)
{
    showCollage_ = on;
    emit changed();
}

void LookToolsB::setShowCover(bool on)
{
    showCover_ = on;
    emit changed();
}

} // namespace tx
