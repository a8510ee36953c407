// The behaviour of the transport's timecode box: a readout of the playhead and the project's
// length that turns into a text field on a click or on the go-to-timecode request, and jumps to
// the typed time on Return. The view draws from this and forwards its events. Main thread only.
#pragma once

#include <QObject>
#include <QString>

namespace tx {

class EditorModel;

class TimecodeBoxModel : public QObject {
    Q_OBJECT
public:
    // Name of the application's go-to-timecode request.
    static inline const QString goToRequestName = QStringLiteral("TavrixTimecode");
    static inline const QString hint = QStringLiteral("Type a time like 1:30, 90 or 00:01:30:12.");
    static inline const QString helpTag
        = QStringLiteral("Click and type a time to jump there (for example 1:30 or 00:01:30:12)");
    static inline const QString placeholder = QStringLiteral("hh:mm:ss:ff");

    // answersGoTo: whether this box opens on the go-to-timecode request (one box in the window).
    TimecodeBoxModel(EditorModel& model, bool answersGoTo, QObject* parent = nullptr);

    bool answersGoTo() const { return answersGoTo_; }
    bool editing() const { return editing_; }
    bool focused() const { return focused_; }
    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

    // The readout: the playhead at the project's frame rate, and "/ " with the project's length.
    QString readout() const;
    QString durationText() const;

    // A click on the readout.
    void beginEditing();
    // The go-to-timecode request; ignored unless this box answers it.
    void goToRequested();
    // Return: jump to the typed time or show the hint; the readout comes back either way.
    void commit();
    // Escape.
    void cancel();

signals:
    void stateChanged();

private:
    EditorModel& model_;
    bool answersGoTo_;
    bool editing_ = false;
    bool focused_ = false;
    QString text_;
};

} // namespace tx
