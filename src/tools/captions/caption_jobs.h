// The one caption job that may run at a time, and the editor model's caption commands: which
// clips can be captioned, starting a job, restyling every caption and removing word highlights.
// A job transcribes its clips one after the other on a worker thread named "Tavrix captions";
// its progress and its result come back to the main thread through the model's scheduler, and
// the captions go into the project in one assignment (one undo step). A stopped job changes
// nothing. Speech recognition needs no permission on this system. Main thread, except the worker.
//
// A clip whose file could not be read to the end of its stretch (gone, emptied or cut short while
// the job ran) is never told as silence: the job names the file and how far it was heard, and
// places the captions of what was heard only when the user chooses to keep them (a question
// through the model's dialogs); with nothing heard at all it places nothing and says so.
#pragma once

#include "editor/edit_result.h"
#include "model/project_settings.h"
#include "platform/speech/speech_recognizer.h"
#include "platform/sys/long_job.h"
#include "tools/captions/caption_lines.h"
#include "tools/captions/caption_style.h"
#include "tools/captions/transcriber.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <atomic>
#include <memory>
#include <optional>

namespace tx {

class Clock;
class Defaults;
class EditorDocument;
struct Clip;

class CaptionJobs : public QObject {
    Q_OBJECT
public:
    struct Services {
        SpeechRecognizer* recognizer = nullptr; // required
        Defaults* defaults = nullptr; // null: Defaults::standard()
        Clock* clock = nullptr; // null: the system clock; times the progress statuses
        Transcriber::SampleReader read; // null: Analysis::samples
        QString temporaryRoot; // empty: the user's temporary folder
    };

    // A clip's file that could not be read to the end of the clip's stretch.
    struct Unread {
        QString path;
        double from = 0; // seconds of the file from which on nothing was heard
        bool none = false; // nothing of the clip's stretch was heard
        friend bool operator==(const Unread&, const Unread&) = default;
    };

    explicit CaptionJobs(Services services, QObject* parent = nullptr);
    // Stops a running job and waits for its worker; the job then reports nothing.
    ~CaptionJobs() override;

    bool running() const { return running_; }
    // Cancels the running job; the job itself clears `running` when it ends.
    void stop();
    // Waits until the worker of the last job has ended (tests, shutdown).
    void join();

    SpeechRecognizer& recognizer() const { return *services_.recognizer; }
    Defaults& defaults() const;

    // Starts the job for these clips (the model's project is read now); main thread.
    void run(EditorDocument& model, const QList<Clip>& clips, const QString& localeID,
        const Captions::Style& style, Captions::Mode mode);

signals:
    void runningChanged(bool running);

private:
    void finish(EditorDocument& model, const std::optional<QList<Captions::Line>>& lines,
        const QString& failure, const QList<Unread>& unread, const Captions::Style& style,
        Captions::Mode mode, SizeD frame);

    Services services_;
    bool running_ = false;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    LongJob worker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace CaptionCommands {

// The timeline time at which a moment of the clip's media plays, through its time mapping.
double timelineTime(const Clip& clip, double source);
double sourceLength(const Clip& clip);
// The clips whose speech can be captioned, sorted by start; all tracks when trackID is none.
QList<Clip> captionableClips(const EditorDocument& model, const std::optional<QUuid>& trackID);
// Each shows its own refusal: on the status line, or as an alert for what needs the user to act
// (nothing to caption, the Captions track locked, a missing language). Auto Captions answers
// unchanged while its job runs; the captions come as one scoped edit "Auto Captions".
EditResult autoCaptions(EditorDocument& model, CaptionJobs& jobs, const QList<QUuid>& clipIDs,
    const QString& localeID, const Captions::Style& style, Captions::Mode mode);
EditResult restyleCaptions(EditorDocument& model, CaptionJobs& jobs, const Captions::Style& style);
EditResult removeWordHighlights(EditorDocument& model);

// Status texts shared with the views.
inline const QString stopped = QStringLiteral("Stopped making captions. Nothing was changed.");
inline const QString alreadyRunning = QStringLiteral(
    "Captions are already being made. Wait for them to finish, or use Stop Making Captions.");
// The title of the alert that follows a job in which a user's speech model could not be used.
inline const QString modelReplaced = QStringLiteral("Your speech model couldn't be used");
// A job that could not read all of its clips' sound: the failure's title, and the question whether
// to keep the captions of what was heard, with its two answers.
inline const QString notMade = QStringLiteral("Captions couldn't be made");
inline const QString partlyHeard = QStringLiteral("Part of the sound couldn't be read");
inline const QString keepHeard = QStringLiteral("Keep Captions");
inline const QString placeNone = QStringLiteral("Place None");
inline const QString nonePlaced = QStringLiteral("No captions were placed. Nothing was changed.");
// "3:00", "1:02:03": seconds of a file, as a sentence names how far it was heard.
QString clockText(double seconds);
// One sentence per file that could not be read: "“talk.m4a” couldn't be read after 3:00."
QString unreadText(const QList<CaptionJobs::Unread>& unread);

} // namespace CaptionCommands

} // namespace tx
