// The master strip of the mixer window: "MASTER", the master fader (absent master volume = 1; a
// move within 0.01 of unity stores none) with the master meter, the level in dB and a note that
// what is heard is what is exported. A hidden knob keeps the fader level with the channel faders.
// Main thread only.
#pragma once

#include "ui/mixer/strip_base.h"

namespace tx {

class MasterStrip : public MasterStripBase {
    Q_OBJECT
public:
    MasterStrip(EditorDocument& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Stores a master fader move as one project assignment (a drag merges into one undo step).
void setMasterVolume(EditorDocument& model, double value);

} // namespace tx
