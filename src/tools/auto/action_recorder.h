// The action recorder: while the user records, every whole-timeline operation offers the step it
// just did through note(), and the recorder keeps those steps; Stop asks for a name and puts the
// new action at the front of the saved list, which lives in the library file and is written
// atomically after every change. It also exports and imports single actions and replays an action
// on the current timeline, one step at a time on the scheduler, waiting while the status line says
// an operation is still at work (it ends in "…").
//
// The application owns the one recorder and hands it to every tool that records: the model's and
// the audio edits' hooks, the AUTO tools and the Auto Edit runner.
// The library is read only when it is a regular file within libraryLimit; a damaged or oversized
// one is set aside before the first write, and a write that fails is announced in an alert (once
// until a write succeeds) while the list stays in memory.
// Status texts and alerts go to the model its services name. Main thread only.
#pragma once

#include "tools/auto/recorded_action.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class Clock;
class EditorModel;
class FileDialogs;
class Scheduler;
struct AutoRecipe;

class ActionRecorder : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The library file ("actions.json" in the support folder); empty: nothing is read or written.
        QString library;
        // Replay pauses. Null: the replayed model's scheduler.
        Scheduler* scheduler = nullptr;
        // The time in the name of a library file set aside. Null: the system clock.
        Clock* clock = nullptr;
        // The naming question at Stop: "Save this action" over the step lines ("• " + label); the
        // typed name when Save is pressed, none for Discard. Unset: every recording is discarded.
        std::function<std::optional<QString>(const QStringList& lines)> askName;
        // The model it reports to, asks for panels and replays on; unset or null: none (statuses
        // and alerts are dropped, replays refused).
        std::function<EditorModel*()> model;
        // The export and import panels. Null: those of the model's hooks.
        FileDialogs* dialogs = nullptr;
        // Runs Auto Edit for a replayed step: one version, no length. Unset: the step is skipped.
        std::function<void(EditorModel&, const AutoRecipe&, const std::optional<QUuid>& musicID)> runAutoEdit;
    };

    // The file type of exported actions.
    static inline const QString mimeType = QStringLiteral("application/x-tavrix-action");
    static inline const QString extension = QStringLiteral("txaction");
    // Imported files larger than this are not read.
    static constexpr qint64 importLimit = 1024 * 1024;
    // A larger library file is not read; it is set aside like a damaged one.
    static constexpr qint64 libraryLimit = 4 * 1024 * 1024;
    // Replay timing, seconds: after every step, then between looks at a status still ending in "…".
    static constexpr double stepPause = 1.5;
    static constexpr double lookPause = 0.5;
    static constexpr int maxLooks = 60;

    // Reads the library file into saved() and writes it anew when it decoded.
    explicit ActionRecorder(Services services, QObject* parent = nullptr);
    // Idle, without a library file.
    ActionRecorder();
    ~ActionRecorder() override;

    // THE entry point for every operation that can be recorded: call it right after the operation
    // has done its work, always, without checking any state: the step is kept only while a
    // recording runs and no replay does, and an effectOnAll step repeating the last step's preset
    // is dropped. Example: recorder.note(RecAction::FadeEnds {seconds});
    void note(const RecAction& step);

    bool recording() const { return recording_; }
    bool replaying() const { return replaying_; }
    const QList<RecAction>& steps() const { return steps_; }
    // Newest first.
    const QList<RecordedAction>& saved() const { return saved_; }

    // Begins a recording afresh.
    void start();
    // Ends the recording; with steps, asks for a name and saves the action unless discarded.
    void stop();
    // Replays the action on the model; returns at once. Refused while a replay runs.
    void play(const RecordedAction& action);
    // Replaces the saved list and writes the library file.
    void setSaved(QList<RecordedAction> actions);
    // Removes every saved action with that id, without asking.
    void remove(const QUuid& id);
    // Asks for a destination and writes the action there.
    void exportAction(const RecordedAction& action);
    // Asks for a file and reads it as a new action at the front of the saved list; a file that
    // can't be taken is named in an alert with the reason.
    void importAction();
    // Reads a single-action file as a new action at the front; false (nothing changed) on any
    // fault, with the reason in `why`. Only a regular file is read: a FIFO returns at once.
    bool importFile(const QString& path, QString* why = nullptr);

signals:
    // recording, steps or saved changed.
    void changed();

private:
    struct Replay;

    void persist();
    void setAside();
    void writeFailed(const QString& reason);
    FileDialogs* dialogs() const;
    EditorModel* model() const;
    void runStep(const std::shared_ptr<Replay>& replay, qsizetype index);
    void look(const std::shared_ptr<Replay>& replay, qsizetype index, int looks);
    void finish(const std::shared_ptr<Replay>& replay);

    Services services_;
    bool recording_ = false;
    bool replaying_ = false;
    QList<RecAction> steps_;
    QList<RecordedAction> saved_;
    bool unreadable_ = false; // the library file on disk did not decode and is still there
    bool failing_ = false; // the last write failed and was reported
};

} // namespace tx
