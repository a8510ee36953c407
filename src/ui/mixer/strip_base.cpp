/*
 * Sets up the state that the strips of both mixers share; the control pointers stay null until a
 * derived strip fills them in.
 */
#include "ui/mixer/strip_base.h"

#include "editor/editor_document.h"
#include "ui/mixer/vertical_fader.h"

namespace tx {

ChannelStripBase::ChannelStripBase(
    EditorDocument& model, const Track& track, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , track_(track)
    , look_(look)
{
}

MasterStripBase::MasterStripBase(EditorDocument& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
{
}

double MasterStripBase::showMaster()
{
    const double master = model_.project().masterVolume.value_or(1);
    // fader_ must have been made before this call.
    fader_->setValue(master);
    return master;
}

} // namespace tx
