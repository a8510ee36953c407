// The Text to Speech sheet: the text, the voice, speed and pitch (kept in the user settings
// "tx.ttsVoice", "tx.ttsRate" and "tx.ttsPitch"; the text is not kept), a live preview, and "Add
// to Timeline", which starts Add Speech and closes at once. The voice list is read when the sheet
// is made. Return in the text inserts a line break; elsewhere it adds. Hiding the sheet by any
// route stops the preview. Main thread.
#pragma once

#include "tools/voice/add_speech.h"
#include "tools/voice/speech_maker.h"
#include "ui/theme/look.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace tx {

class Defaults;
class EditorModel;
class SpeechPreview;
class ValueRow;

class SpeechSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString voiceKey = QStringLiteral("tx.ttsVoice");
    static inline const QString rateKey = QStringLiteral("tx.ttsRate");
    static inline const QString pitchKey = QStringLiteral("tx.ttsPitch");

    SpeechSheet(EditorModel& model, const SpeechServices& services, Defaults& defaults,
        std::function<void()> close, const Look& look, QWidget* parent = nullptr);
    ~SpeechSheet() override;

    QString voiceID() const;
    const QList<SpeechMaker::Voice>& voices() const { return voices_; }
    SpeechPreview& preview() const { return *preview_; }

    QPlainTextEdit* textEdit() const { return text_; }
    QComboBox* voiceBox() const { return voiceBox_; }
    ValueRow* speed() const { return speed_; }
    ValueRow* pitch() const { return pitch_; }
    QPushButton* previewButton() const { return previewButton_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void togglePreview();
    void addToTimeline();

    EditorModel& model_;
    SpeechServices services_;
    Defaults& defaults_;
    std::function<void()> close_;
    QList<SpeechMaker::Voice> voices_;
    SpeechPreview* preview_;
    QPlainTextEdit* text_;
    QComboBox* voiceBox_;
    ValueRow* speed_;
    ValueRow* pitch_;
    QPushButton* previewButton_;
    QPushButton* cancel_;
    QPushButton* add_;
};

} // namespace tx
