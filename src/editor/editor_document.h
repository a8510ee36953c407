// The document side of the editing model: the current project value with the one entry that
// changes it, the interface state every view shares (selection, status line, file state, media
// state), the services a change reports to, and the signals of all of these. EditorModel derives
// from it and adds the transport, the viewport, the history and the change pipeline behind
// commit().
//
// A view or an operation that only reads the document, edits it through edit()/update(), or
// shows the shared state takes EditorDocument& and includes this header; one that plays, scrubs,
// zooms, undoes or calls the model's named commands takes EditorModel&. Main thread only.
#pragma once

#include "editor/edit_result.h"
#include "editor/editor_types.h"
#include "editor/selection.h"
#include "model/project.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class Clock;
struct EditorHooks;
struct EditScope;
class ErrorLog;
class LiveProject;
class Scheduler;

class EditorDocument : public QObject {
    Q_OBJECT
public:
    using Conversion = tx::Conversion;

    ~EditorDocument() override;

    // ---- Document and its one entry -------------------------------------------------------------
    const Project& project() const { return project_; }
    // The one entry for every change of the document (each operation of the model, the tools'
    // edits, and with noTracks() a change outside the tracks that no lock stops): refused with
    // scope.refusal, the document untouched, when the scope's candidate tracks are all shut out by
    // the lock rule; otherwise runs change on a copy and commits it as one undo step named label.
    // A change that altered or removed a track the scope does not allow is refused whole (and is
    // fatal in a build with assertions: it is a fault of the change).
    EditResult edit(
        const QString& label, const EditScope& scope, const std::function<void(Project&)>& change);
    // edit whose change may refuse: a non-empty text it returns is the refusal, and nothing is
    // committed. label is read after the change has run, so a change may name its own step by
    // writing to the string passed in (edit reads it the same way).
    EditResult tryEdit(
        const QString& label, const EditScope& scope, const std::function<QString(Project&)>& change);

    // The refusal of an edit that a track lock stops (moves, trims, blade cuts, deletes). Moves
    // and trims never put it on the status line: the timeline starts no drag there.
    static inline const QString lockedRefusal = QStringLiteral("Track is locked.");

    // While a project file or the last session is read and decoded off the main thread: the status
    // line's text ("Opening …"), which every edit is refused with until the document has arrived.
    const std::optional<QString>& opening() const { return opening_; }

    // What an edit that changed a track outside its scope (a fault of the code that made it) does
    // once it is logged and refused: null is the build's own, qFatal in a debug build and
    // qCritical in a release one. A test that makes such an edit on purpose installs its own, so
    // that the fault is seen and the program goes on. Process-wide; returns the one it replaces.
    using ScopeFault = void (*)(const QString& message);
    static ScopeFault setScopeFault(ScopeFault handler);

    // ---- Clips and tracks by id -----------------------------------------------------------------
    struct ClipLocation {
        int track = 0; // index into project().tracks
        int clip = 0; // index into that track's clips list
        friend bool operator==(const ClipLocation&, const ClipLocation&) = default;
    };
    std::optional<ClipLocation> locate(const QUuid& id) const;
    std::optional<Clip> clip(const QUuid& id) const;
    // The other clip of the clip's sound link; nothing when it has none.
    std::optional<Clip> partner(const QUuid& id) const;
    // Runs the change on the clip in a copy of the project and assigns it; nothing when absent,
    // or when the change leaves a number that is not finite (the document could not be saved).
    // Without a label the step is "Adjust <clip name>".
    EditResult update(const QUuid& id, const std::function<void(Clip&)>& change,
        const std::optional<QString>& label = std::nullopt);
    std::optional<Clip> selectedClip() const;
    EditResult updateSelected(const std::function<void(Clip&)>& change);
    // Runs the change on the track in a copy of the project and assigns it under label; nothing
    // when absent, or when the change leaves a number that is not finite. Levels, pan and sound
    // effects of a track are adjustments.
    EditResult updateTrack(const QUuid& id, const std::function<void(Track&)>& change,
        const QString& label = QStringLiteral("Adjust"));
    // Timeline seconds of every marker (none: empty).
    QList<Marker> markers() const;

    // ---- Shared interface state -----------------------------------------------------------------
    const Selection& selection() const { return selection_; }
    void setSelection(const Selection& selection);
    const QSet<QUuid>& selectedCuts() const { return selectedCuts_; }
    void setSelectedCuts(const QSet<QUuid>& cuts);
    bool snapping() const { return snapping_; }
    void setSnapping(bool on);
    const QString& status() const { return status_; }
    void setStatus(const QString& text);
    const std::optional<QUrl>& fileURL() const { return fileURL_; }
    void setFileURL(const std::optional<QUrl>& url);
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty);
    const QList<Conversion>& conversions() const { return conversions_; }
    void setConversions(const QList<Conversion>& conversions);
    const QSet<QUuid>& offline() const { return offline_; }
    bool showCredits() const { return showCredits_; }
    void setShowCredits(bool on);
    int historyVersion() const { return historyVersion_; }
    int mediaVersion() const { return mediaVersion_; }
    // Thumbnails or a waveform arrived: views that draw them redraw.
    void bumpMediaVersion();

    // ---- Services -------------------------------------------------------------------------------
    const EditorHooks& hooks() const { return *hooks_; }
    Clock& timeSource() const { return *clockSource_; }
    Scheduler& scheduler() const { return *scheduler_; }
    ErrorLog& log() const { return *log_; }
    LiveProject& live() const { return *live_; }
    // Logs at level "alert" and shows a warning with one "OK" button.
    void alert(const QString& title, const QString& message);

signals:
    // Each published value, or group, has its own signal, emitted after the value is stored (also
    // when it is unchanged). The playhead during playback and scrubbing is on the model's clock()
    // alone. Those of the transport are forwarded from it; the viewport and the interaction state
    // have their own (Viewport::changed, Interaction::ghostChanged and hotChanged), which the model
    // does not repeat.
    void documentChanged(); // project: every assignment (edit, undo, redo, open, restore)
    void fileStateChanged(); // fileURL, dirty
    void historyChanged(); // historyVersion
    void selectionChanged(); // selection, selectedCuts
    void playheadChanged(); // the playhead while paused and not scrubbing, and when a scrub ends
    void transportChanged(); // playing, loop
    void toolsChanged(); // snapping, the interaction's bladeMode
    void statusChanged(); // status
    void mediaChanged(); // offline, conversions, mediaVersion
    void showCreditsChanged(); // showCredits

protected:
    // Without a service: the process's own (system clock, main scheduler, shared log and live
    // project).
    EditorDocument(Clock* clock, Scheduler* scheduler, LiveProject* live, ErrorLog* log, EditorHooks hooks,
        QObject* parent);

    // The assignment behind every edit: stores the value and runs the model's change pipeline
    // once; changed when the new value differs.
    virtual EditResult commit(Project project, const QString& label) = 0;

    template <class T> void publish(T& field, const T& value, void (EditorDocument::*notify)())
    {
        field = value;
        emit(this->*notify)();
    }

    // Services.
    Clock* clockSource_;
    Scheduler* scheduler_;
    LiveProject* live_;
    ErrorLog* log_;
    std::unique_ptr<EditorHooks> hooks_;

    // Published state.
    std::optional<QString> opening_; // see opening()
    Project project_;
    Selection selection_ = Selection::none();
    bool snapping_ = true;
    QString status_;
    std::optional<QUrl> fileURL_;
    bool dirty_ = false;
    QSet<QUuid> selectedCuts_;
    QList<Conversion> conversions_;
    QSet<QUuid> offline_;
    bool showCredits_ = false;
    int historyVersion_ = 0;
    int mediaVersion_ = 0;
};

} // namespace tx
