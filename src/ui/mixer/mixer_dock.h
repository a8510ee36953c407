// The mixer docked under the timeline, 198 points high: a header ("Mixer · N channels", Separate
// Video Sound, Normalize All, Pop Out, hide) over a horizontally scrolling row of one mini strip
// per mixer channel and a mini master strip. A mini strip has the track's name and colour, its
// insert menu, the pan knob with the mute and solo keys beside the fader and level meter, and the
// level in dB. It follows the model as the mixer window does (strips kept while the channel list
// is the same), keeps no values of its own and writes every change through one model call. Pop
// Out and hide are the owner's (the mixer window's show() and the "tx.mixerDocked" setting).
// Main thread only.
#pragma once

#include "model/track.h"
#include "ui/kit/themed.h"
#include "ui/mixer/mixer_board.h"
#include "ui/mixer/strip_base.h"

#include <QToolButton>
#include <QWidget>
#include <functional>

class QMenu;
class QPushButton;

namespace tx {

class AudioCatalog;

class EditorModel;

// The one-line insert control of a docked strip: a menu that lists, opens, bypasses, moves and
// removes the track's effects, and adds built-in and catalogue ones.
class MiniInserts : public QToolButton, public Themed {
    Q_OBJECT
public:
    MiniInserts(EditorModel& model, const Track& track, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Track& track);
    // "INSERTS" without effects, else the effect names (catalogue effects' from `catalog`) joined
    // by " · ".
    static QString caption(const Track& track, const AudioCatalog& catalog);
    // What the caption is drawn on: the button's dark ground over the strip, the dock and the
    // timeline's panel; and the caption's ink, the look's muted (no effects) or second highlight
    // (effects) held to a contrast of 4.5 to 1 on that ground.
    static QColor ground(const Look& look);
    static QColor ink(const Look& look, bool hasEffects);
    // Builds the menu as it is now (the menu is rebuilt each time it opens).
    void fill(QMenu* menu);

private:
    EditorModel& model_;
    Track track_;
    Look look_;
};

class MiniChannelStrip : public ChannelStripBase {
    Q_OBJECT
public:
    MiniChannelStrip(EditorModel& model, const Track& track, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Track& track) override;

    MiniInserts* inserts() const { return inserts_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MiniInserts* inserts_;
};

class MiniMasterStrip : public MasterStripBase {
    Q_OBJECT
public:
    MiniMasterStrip(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class MixerDock : public QWidget, public Themed, public MixerBoard<MiniChannelStrip, MiniMasterStrip> {
    Q_OBJECT
public:
    // The full height (QWidget already has height()), which is also its least: a strip cut short
    // loses its fader and meter, so the layouts around the timeline give it this much and the
    // lanes scroll instead.
    static constexpr int dockHeight = 198; // points

    // popOut: opens the full mixer window; hide: turns the docked mixer off.
    MixerDock(EditorModel& model, const Look& look, std::function<void()> popOut, std::function<void()> hide,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh();
    QSize sizeHint() const override;

    QPushButton* popOutButton() const { return popOut_; }
    QPushButton* hideButton() const { return hide_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
    Look look_;
    QPushButton* popOut_;
    QPushButton* hide_;
};

} // namespace tx
