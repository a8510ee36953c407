// The Auto Captions sheet: the look grid, what to caption, the language spoken and how the words
// are shown, then "Make Captions", which starts the caption job and closes the sheet. The
// language list is read off the main thread each time the sheet is made (it checks the speech
// runtime's files); the chosen language is kept under "tx.captionLanguage". A language that is not
// on this computer (English with its speech runtime missing or damaged) cannot be chosen to make
// captions, and the footer says what is missing and how to install it. Main thread.
#pragma once

#include "tools/captions/caption_style.h"
#include "tools/captions/transcriber.h"
#include "ui/theme/look.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace tx {

class CaptionJobs;
class CaptionStyleTile;
class Defaults;
class EditorDocument;

class CaptionsSheet : public QWidget {
    Q_OBJECT
public:
    struct Scope {
        QString id; // "selected", "all" or "track:<uuid>"
        QString label;
        QList<QUuid> clips;
    };
    // Reads the recogniser's languages; called on a worker thread.
    using LanguageSource = std::function<QList<Transcriber::Language>()>;

    static inline const QString languageKey = QStringLiteral("tx.captionLanguage");

    CaptionsSheet(EditorDocument& model, CaptionJobs& jobs, Defaults& defaults, LanguageSource languages,
        std::function<void()> close, const Look& look, QWidget* parent = nullptr);

    QList<Scope> scopes() const;
    bool languagesLoaded() const { return loaded_; }

    QComboBox* scopeBox() const { return scopeBox_; }
    QComboBox* languageBox() const { return languageBox_; }
    QComboBox* modeBox() const { return modeBox_; }
    QPushButton* makeButton() const { return make_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* note() const { return note_; }
    const QList<CaptionStyleTile*>& tiles() const { return tiles_; }
    QString styleID() const { return styleID_; }

private:
    void load();
    void setLanguages(const QList<Transcriber::Language>& list);
    void pick(const Captions::Style& style);
    void refreshFooter();
    void makeCaptions();
    std::optional<Transcriber::Language> currentLanguage() const;

    EditorDocument& model_;
    CaptionJobs& jobs_;
    Defaults& defaults_;
    std::function<void()> close_;
    Look look_;
    QString styleID_;
    QList<Transcriber::Language> languages_;
    bool loaded_ = false;
    bool makeWhenLoaded_ = false;
    QList<CaptionStyleTile*> tiles_;
    QComboBox* scopeBox_;
    QComboBox* languageBox_;
    QComboBox* modeBox_;
    QLabel* note_;
    QPushButton* cancel_;
    QPushButton* make_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tx
