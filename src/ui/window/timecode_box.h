// The transport's timecode display: an LCD with the playhead and "/ " and the project's length.
// A click on the readout (or the go-to-timecode request, in the box that answers it) turns the
// readout into a text field holding the current time; Return jumps to the typed time (or shows
// the hint in the status line), Escape goes back. The behaviour lives in TimecodeBoxModel; this
// view draws it and forwards events. The readout follows the playhead clock; only changed texts
// are set. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tx {

class EditorModel;
class LCD;
class TimecodeBoxModel;

class TimecodeBox : public QWidget, public Themed {
    Q_OBJECT
public:
    TimecodeBox(EditorModel& model, const Look& look, bool answersGoTo, QWidget* parent = nullptr);
    ~TimecodeBox() override;

    void setLook(const Look& look) override;
    TimecodeBoxModel& state() const { return *state_; }
    QLabel* readout() const { return readout_; }
    QLabel* duration() const { return duration_; }
    QLineEdit* field() const { return field_; }

public slots:
    // The application's go-to-timecode command.
    void goToRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();

    EditorModel& model_;
    TimecodeBoxModel* state_;
    LCD* lcd_;
    QLabel* readout_;
    QLineEdit* field_;
    QLabel* duration_;
};

} // namespace tx
