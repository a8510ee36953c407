#include "ui/collage/look_tools_b.h"

namespace tx {

LookToolsB& LookToolsB::shared()
{
    static LookToolsB* tools = new LookToolsB; // lives for the process, like its menu entries
    return *tools;
}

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
