/*
 * Stores each new value before signalling, so a directly connected slot already reads it through
 * the getter.
 */
#include "editor/interaction.h"

namespace tx {

void Interaction::setGhost(const std::optional<Ghost>& ghost)
{
    ghost_ = ghost;
    emit ghostChanged();
}

void Interaction::setBladeMode(bool on)
{
    bladeMode_ = on;
    emit bladeModeChanged();
}

void Interaction::setHot(bool on)
{
    hot_ = on;
    emit hotChanged();
}

} // namespace tx
