// One track's strip of the mixer window: name, colour bar, the compact effect chain, the pan
// knob, the fader with its level meter, the level in dB and the mute and solo keys, 170 points
// wide with its margins. It keeps no value of its own: refresh() shows the stored track, and each
// control writes through one editor-model call (a drag merges into one undo step). Main thread only.
#pragma once

#include "ui/mixer/strip_base.h"

namespace tx {

class AudioFXList;

class ChannelStrip : public ChannelStripBase {
    Q_OBJECT
public:
    ChannelStrip(EditorDocument& model, const Track& track, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Track& track) override;

    AudioFXList* effects() const { return effects_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioFXList* effects_;
};

} // namespace tx
