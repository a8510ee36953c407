// The content of the mixer window: the header ("Mixer · N channels", Separate Video Sound,
// Normalize All) and a horizontally scrolling row of one channel strip per channel followed by the
// master strip. It follows the model: an edit anywhere shows at once, strips are kept (and only
// refreshed) while the channel list is the same, so a fader drag survives the project changes it
// makes. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/mixer/mixer_board.h"

#include <QWidget>

namespace tx {

class ChannelStrip;
class MasterStrip;

class MixerView : public QWidget, public Themed, public MixerBoard<ChannelStrip, MasterStrip> {
    Q_OBJECT
public:
    MixerView(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
    Look look_;
};

} // namespace tx
