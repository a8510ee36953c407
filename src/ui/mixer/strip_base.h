// What the mixer window's strips and the docked mixer's strips hold alike. A channel strip shows
// one track: its name and colour bar, the pan knob, the fader and its meter, the level in dB and
// the mute and solo keys. A master strip shows the master fader, its meter and the level in dB.
// Each strip makes these parts, lays them out and paints them in its own size. Main thread only.
#pragma once

#include "model/track.h"
#include "ui/kit/themed.h"

#include <QWidget>

class QLabel;

namespace tx {

class EditorDocument;
class Knob;
class LevelMeter;
class ToggleKey;
class VerticalFader;

class ChannelStripBase : public QWidget, public Themed {
    Q_OBJECT
public:
    virtual void refresh(const Track& track) = 0;
    const QUuid& trackID() const { return track_.id; }

    Knob* pan() const { return pan_; }
    VerticalFader* fader() const { return fader_; }
    LevelMeter* meter() const { return meter_; }
    QLabel* level() const { return level_; }
    ToggleKey* mute() const { return mute_; }
    ToggleKey* solo() const { return solo_; }

protected:
    ChannelStripBase(EditorDocument& model, const Track& track, const Look& look, QWidget* parent);

    EditorDocument& model_;
    Track track_;
    Look look_;
    QLabel* name_ = nullptr;
    QWidget* bar_ = nullptr;
    Knob* pan_ = nullptr;
    VerticalFader* fader_ = nullptr;
    LevelMeter* meter_ = nullptr;
    QLabel* level_ = nullptr;
    ToggleKey* mute_ = nullptr;
    ToggleKey* solo_ = nullptr;
};

class MasterStripBase : public QWidget, public Themed {
    Q_OBJECT
public:
    virtual void refresh() = 0;

    VerticalFader* fader() const { return fader_; }
    LevelMeter* meter() const { return meter_; }
    QLabel* level() const { return level_; }

protected:
    MasterStripBase(EditorDocument& model, const Look& look, QWidget* parent);

    // Puts the master volume (absent: 1) on the fader and gives it.
    double showMaster();

    EditorDocument& model_;
    Look look_;
    VerticalFader* fader_ = nullptr;
    LevelMeter* meter_ = nullptr;
    QLabel* level_ = nullptr;
};

} // namespace tx
