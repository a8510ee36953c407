// One track's strip of the mixer window: name, colour bar, the compact effect chain, the pan
// knob, the fader with its level meter, the level in dB and the mute and solo keys, 170 points
// wide with its margins. It keeps no value of its own: refresh() shows the stored track, and each
// control writes through one editor-model call (a drag merges into one undo step). Main thread only.
#pragma once

#include "model/track.h"
#include "ui/kit/themed.h"

#include <QWidget>

class QLabel;

namespace tx {

class AudioFXList;
class EditorModel;
class Knob;
class LevelMeter;
class ToggleKey;
class VerticalFader;

class ChannelStrip : public QWidget, public Themed {
    Q_OBJECT
public:
    ChannelStrip(EditorModel& model, const Track& track, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Track& track);
    const QUuid& trackID() const { return track_.id; }

    VerticalFader* fader() const { return fader_; }
    LevelMeter* meter() const { return meter_; }
    Knob* pan() const { return pan_; }
    QLabel* level() const { return level_; }
    ToggleKey* mute() const { return mute_; }
    ToggleKey* solo() const { return solo_; }
    AudioFXList* effects() const { return effects_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
    Track track_;
    Look look_;
    QLabel* name_;
    QWidget* bar_;
    AudioFXList* effects_;
    Knob* pan_;
    VerticalFader* fader_;
    LevelMeter* meter_;
    QLabel* level_;
    ToggleKey* mute_;
    ToggleKey* solo_;
};

} // namespace tx
