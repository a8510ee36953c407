// The viewer module: the picture (the frames of the model's preview player at the project's aspect
// ratio, letterboxed, with the optional title-safe frame and the empty-timeline hint), the
// transport row and the model's status line. Media files dropped on the picture are imported onto
// the timeline. Reads the model's document, transport and status signals. Main thread only.
//
// A panel too narrow for the whole transport row (the compact layout at the window's minimum
// width) hides its least needed pieces until the rest fits at full size: first the format label,
// then the keys that have a keyboard equivalent (±1 s, start and end, loop, frame steps). Play,
// the timecode (which also answers Go to Timecode) and Safe always stay.
#pragma once

#include "ui/kit/panel.h"

#include <memory>

class QHBoxLayout;
class QLabel;

namespace tx {

class EditorModel;
class Key;
class Label2;
class Notifications;
class PlayerSurface;
class TimecodeBox;
class ViewerHint;

class ViewerPanel : public Panel {
    Q_OBJECT
public:
    ViewerPanel(EditorModel& model, const Look& look, Notifications* hub, QWidget* parent = nullptr);

    void setLook(const Look& look) override;

    // "1920×1080 · 30 fps".
    static QString formatLabel(std::int64_t width, std::int64_t height, std::int64_t fps);

    PlayerSurface* surface() const { return surface_; }
    ViewerHint* hint() const { return hint_; }
    // The play key while paused, the lit pause key while playing.
    Key* playKey() const { return play_; }
    Key* pauseKey() const { return pause_; }
    Key* loopKey() const { return loop_; }
    Key* safeKey() const { return safe_; }
    Label2* formatLabel() const { return format_; }
    QLabel* statusLine() const { return status_; }
    TimecodeBox* timecode() const { return timecode_; }
    QWidget* picture() const { return picture_; }
    QHBoxLayout* transportRow() const { return row_; }
    // Puts the module's undock key in the transport row, after Safe; like Safe it always stays.
    void setUndockKey(QWidget* key);
    QWidget* undockKey() const { return undock_; }
    // The narrowest the panel holds its transport row whole, every key that gives way hidden.
    int leastWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncDocument();
    void syncTransport();
    void syncStatus();
    void layoutPicture();
    void fitRow();

    EditorModel& model_;
    QWidget* picture_ = nullptr;
    PlayerSurface* surface_ = nullptr;
    ViewerHint* hint_ = nullptr;
    Key* play_ = nullptr;
    Key* pause_ = nullptr;
    Key* loop_ = nullptr;
    Key* safe_ = nullptr;
    TimecodeBox* timecode_ = nullptr;
    Label2* format_ = nullptr;
    QLabel* status_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* undock_ = nullptr;
    QList<QWidget*> givesWay_; // the row's pieces in the order they are hidden when room is short
};

} // namespace tx
