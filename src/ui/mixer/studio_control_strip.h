// The one row of keys the main window shows under its top bar in studio mode: the transport
// (start, frame back, play or pause, frame forward, end, loop), the timecode field, the status
// line, and the MIXER, WINDOWS and ARRANGE keys. It keeps no state: every redraw reads the
// model and the "tx.mixerDocked" setting, and every key calls one operation. The workspace's
// operations and the timecode field come from the owner. Main thread only.
#pragma once

#include "ui/kit/panel.h"

#include <QList>
#include <functional>

class QLabel;

namespace tx {

class EditorModel;
class Key;

class StudioControlStrip : public Panel {
    Q_OBJECT
public:
    struct Services {
        std::function<QWidget*()> timecode; // the timecode field (not answering Go To)
        std::function<void()> toggleMixer; // inverts "tx.mixerDocked" where the timeline shows it
                                           // (unset: the setting alone)
        std::function<void()> bringAllForward;
        std::function<void()> arrangeStudio;
    };
    static inline const QString mixerDockedKey = QStringLiteral("tx.mixerDocked");

    StudioControlStrip(EditorModel& model, const Look& look, Services services, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // Shows the model's and the setting's state now.
    void refresh();
    // "tx.mixerDocked", true when absent.
    static bool mixerDocked();

    // The keys left to right: start, back, play, pause (one of the two is shown), forward, end,
    // loop, mixer, windows, arrange.
    QList<Key*> keys() const;
    Key* playKey() const { return play_; }
    Key* pauseKey() const { return pause_; }
    Key* loopKey() const { return loop_; }
    Key* mixerKey() const { return mixer_; }
    QLabel* status() const { return status_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Shown again (the studio mode entered): the keys read the settings as they are now, which
    // the timeline's own Mixer key and the first start may have changed meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    Key* key(const QString& title, const QString& symbol, const QString& help, std::function<void()> action);
    void showStatus();

    EditorModel& model_;
    Services services_;
    Key* start_;
    Key* back_;
    Key* play_;
    Key* pause_;
    Key* forward_;
    Key* end_;
    Key* loop_;
    QLabel* status_;
    Key* mixer_;
    Key* windows_;
    Key* arrange_;
};

} // namespace tx
