// The one observable editing model. Its document side, EditorDocument (editor_document.h), holds
// the current project value with its one entry edit(), the selection and the other shared
// interface state; the model adds the preview player and the playhead, the timeline viewport, the
// views' transient state, the undo history and the named commands. Every view reads it and every
// command ends in a call on it; every change of the document is one assignment of `project`, which
// runs the change pipeline (undo step, renderer copy, rebuild or redraw, autosave note) in one
// place, behind commit().
//
// Main thread only. Each published value, or group of values, notifies its own signal after it is
// stored, so a view repaints only for what it shows; the playhead lives on `clock()` so that
// playback and scrubbing redraw only the views that show it.
//
// Where the code lives: state, start-up and the change pipeline in editor_model.cpp; undo and
// history in editor_model_history.cpp (each edit names its own undo label when it commits); the
// transport state machine in its own class, Transport (transport.cpp), whose operations the model
// forwards; the timeline viewport in Viewport (viewport.cpp) and the views' transient state in
// Interaction (interaction.cpp), reached through viewport() and interaction(): a view that shows
// them connects to their own signals; edit navigation in editor_model_navigation.cpp. Edit
// operations (markers, placing, tracks, moving and trimming, splitting, effects, documents) go in
// files of their own, editor_model_<concern>.cpp, declared in their own section below.
//
// This header names its parts, its services and the hook structs only by reference: a file that
// calls into one of them includes its header (transport.h, viewport.h, interaction.h,
// editor_services.h, edit_scope.h, ...).
#pragma once

#include "editor/edit_result.h"
#include "editor/editor_document.h"
#include "editor/editor_types.h"
#include "editor/history_step.h"
#include "editor/seek_mode.h"
#include "editor/selection.h"
#include "editor/session_sink.h"
#include "editor/snap.h"
#include "editor/timing_signature.h"
#include "model/project.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tx {

struct BuiltMovie;
class Clock;
class CompositionBuilder;
struct EditorHooks;
struct EditorServices;
struct EditScope;
struct EffectPresetRef;
class ErrorLog;
class Interaction;
class LiveProject;
class PlayheadClock;
class PreviewPlayer;
class Scheduler;
struct ScrubStats;
class SerialQueue;
class SessionSink;
class TitleTemplate;
struct TransitionPresetRef;
class Transport;
class Viewport;

namespace Exporter {
enum class Format;
}

class EditorModel : public EditorDocument {
    Q_OBJECT
public:
    using Ghost = tx::Ghost;
    using Cut = tx::Cut;
    using SeekMode = tx::SeekMode;
    using ScrubStats = tx::ScrubStats;

    // One undo or redo step: the project as it was, and the label of the change.
    using Step = HistoryStep;

    static constexpr int undoLimit = 300;
    static constexpr double mergeWindow = 0.8; // seconds between "Adjust" changes that merge
    static constexpr double rebuildDebounce = 0.12; // seconds
    // Seconds after the last undo or redo of a burst before the preview follows: a held or
    // repeated Ctrl+Z checks the timing and rebuilds or redraws once, for the step it ends on.
    static constexpr double historySettle = 0.12;

    // Creates the model and runs the start-up: restores the last session, marks missing media
    // offline, starts thumbnails and waveforms, publishes to the renderer and builds the preview.
    // Without services: the defaults of each member of EditorServices.
    EditorModel();
    explicit EditorModel(EditorServices services, QObject* parent = nullptr);
    ~EditorModel() override;

    // ---- Change pipeline ------------------------------------------------------------------------
    // The document, its entry edit() and the shared interface state are EditorDocument's.
    // Records the timing signature and replaces any pending preview build; debounced unless forced.
    void scheduleRebuild(bool force);
    // Hands the project, the document file and the dirty flag to the session autosave; nothing
    // while the last session is still being restored.
    void noteSession();
    // Writes what was noted for the session and returns once it is on disk, after any project file
    // still being saved (finishSaving): the program is quitting.
    void flushSession();
    // Runs `then` once no document is being opened (at once when none is): files handed over at
    // start-up wait for the last session to be restored.
    void whenOpened(std::function<void()> then);
    // Timing signature of the most recently scheduled build ("" before any).
    QString signature() const { return signature_.text(); }
    bool rebuilding() const;

    bool suppressUndo() const { return suppressUndo_; }
    void setSuppressUndo(bool on) { suppressUndo_ = on; }

    // ---- Undo and history ----------------------------------------------------------------------
    void undo();
    void redo();
    // Undoes or redoes until the undo stack holds n steps (or nothing is left to redo).
    void jumpToHistory(int n);
    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    std::optional<QString> undoLabel() const;
    std::optional<QString> redoLabel() const;
    const std::deque<Step>& undoStack() const { return undoStack_; }
    const std::vector<Step>& redoStack() const { return redoStack_; }
    // Empties both stacks (new document, open).
    void clearHistory();

    // ---- Transport -----------------------------------------------------------------------------
    // Forwards to the transport (editor_model.cpp); see transport.h.
    Transport& transport() { return *transport_; }
    PlayheadClock& clock();
    const PlayheadClock& clock() const;
    double playhead() const;
    // Notifies playheadChanged() only while paused and not scrubbing, then moves the clock.
    void setPlayhead(double seconds);
    bool playing() const;
    bool loop() const;
    void setLoop(bool on);

    void togglePlay();
    void seek(double seconds, SeekMode mode);
    void seek(double seconds, bool exact) { seek(seconds, exact ? SeekMode::exact : SeekMode::near); }
    // One drag event of the playhead: snaps, pauses, then dragPlayhead().
    void scrub(double seconds);
    void dragPlayhead(double seconds);
    void endScrub();
    void step(int frames);
    void goToStart() { seek(0, SeekMode::exact); }
    // To the last frame (Transport::lastFrame), whose picture the viewer shows and the timecode names.
    void goToEnd();

    bool isScrubbing() const;
    const ScrubStats& scrubStats() const;
    bool seekInFlight() const;
    PreviewPlayer& player();
    // Wall-clock anchor of playback (clock seconds) and the playhead time at that anchor.
    double playStartWall() const;
    double playStartTime() const;
    // The project's frame rate for division: a stored rate of 0 or less counts as 1.
    double safeFps() const;

    // ---- Viewport and edit navigation ----------------------------------------------------------
    // Zoom, scroll, lanes' width and track scale; see viewport.h.
    Viewport& viewport() { return *viewport_; }
    const Viewport& viewport() const { return *viewport_; }
    // 0 and every clip's start and end, sorted, each once.
    std::vector<double> editTimes() const;
    void stepSeconds(double seconds);
    void goToNextEdit();
    void goToPreviousEdit();

    // ---- Interaction state ----------------------------------------------------------------------
    // Offline media; a change rebuilds the preview when a clip shows the item.
    void setOffline(const QSet<QUuid>& ids);
    // The ghost, the dragged media, the blade tool and the hot flag; see interaction.h.
    Interaction& interaction() { return *interaction_; }
    const Interaction& interaction() const { return *interaction_; }
    // Replaces the hooks: the composition root connects those that reach what it makes after the
    // model (the floating panels) once that exists. Main thread, before the event loop runs.
    void setHooks(EditorHooks hooks);

    // ---- Sequences -----------------------------------------------------------------------------
    // editor_model_sequences.cpp. One project holds several timelines; the active one lives in the
    // project's own tracks, markers and settings, the others are parked in otherSequences.
    using SequenceTab = std::pair<std::optional<QUuid>, QString>;
    // The tab list: the active sequence first (no id), then every parked one in order.
    QList<SequenceTab> sequenceNames() const;
    // Makes a parked sequence the active one; an unknown id changes nothing.
    EditResult switchSequence(const QUuid& to);
    // Adds a parked sequence (first in the parked list) and, when asked, switches to it in the same
    // step.
    EditResult newSequence(const std::optional<QString>& name = std::nullopt, bool copyCurrent = false,
        const std::optional<QList<Track>>& tracks = std::nullopt, bool switchTo = true);
    QString uniqueSequenceName(const QString& proposal) const;
    // No id (or the active sequence's id) renames the active sequence. The name is kept as typed.
    EditResult renameSequence(const std::optional<QUuid>& id, const QString& name);
    EditResult deleteSequence(const QUuid& id);

    // ---- Tracks, clips, cuts, sound links and markers ------------------------------------------
    // Tracks; editor_model_tracks.cpp. The heights of their lanes are the viewport's.
    // Adds an empty track named after the highest number of its kind, next to `near` when that is
    // a track of the same kind; video tracks always stay above audio tracks. Returns its id.
    QUuid addTrack(TrackKind kind, std::optional<QUuid> near = std::nullopt, bool above = true);
    // The same on a project value, for an edit that adds a track as part of its one step; the new
    // track's index.
    static int insertTrack(
        Project& project, TrackKind kind, std::optional<QUuid> near = std::nullopt, bool above = true);
    // Asks first (through hooks().dialogs) when the track holds clips; keeps the last video track.
    // A locked track is refused with lockedRefusal.
    EditResult deleteTrack(const QUuid& id);
    // Locked tracks stay, empty or not.
    EditResult removeEmptyTracks();
    // Exchanges the track with the one `by` places away, among tracks of its own kind only. A
    // locked track does not move itself; it may be the one exchanged with.
    EditResult moveTrack(const QUuid& id, int by);
    // The switches of a track header; "Change track".
    enum class TrackFlag { hidden, muted, solo, locked, fxHidden };
    EditResult setTrackFlag(const QUuid& id, TrackFlag flag, bool on);

    // Clip lookup, moving, snapping and trimming; editor_model_clips.cpp.
    // Timeline seconds in and out. Snaps t (or, with a length, either end of the span from t) to
    // 0, the playhead or a clip edge within SnapModel::editRadius points at the current zoom.
    double snap(double t, std::optional<QUuid> ignoring = std::nullopt, double length = 0) const;
    // The snap targets of the current document, shared with the dragged playhead.
    const SnapModel& snapModel() const { return snapModel_; }
    // Who asks for a move or trim: a timeline drag keeps the clips of a locked track as they are,
    // while a value typed in the inspector is not stopped by the lock of the clip's own track.
    enum class EditSource { typed, dragged };
    // Linked clips on unlocked tracks follow by the same offset (LinkedClips::followers); a sound
    // clip that follows goes on an audio track free over its new span, its own when free
    // (LinkedClips::land). The start lands where movedStart says. Clips it cuts back or removes
    // are named on the status line.
    // Refused with lockedRefusal when the destination is locked, or a dragged clip's own track is.
    EditResult move(const QUuid& id, double toStart, std::optional<int> trackIndex = std::nullopt,
        EditSource source = EditSource::typed);
    // Where a move asked to start the clip at toStart starts it: only a dragged start snaps; a
    // start lands on the frame grid unless it snapped, a typed one too; never before 0.
    double movedStart(const Clip& clip, double toStart, EditSource source) const;
    // What a move does to a project value, for the move and the drag's preview of it: takes the
    // clip `id` from its track, puts it down at `start` on track `dest` (makeRoom) and its
    // followers by the same offset (LinkedClips). Adds the clip and its followers to `named`;
    // returns the sentences of the sounds that went on another track.
    static QStringList moveOn(Project& project, const QUuid& id, double start, int dest, QSet<QUuid>& named);
    // move onto a new track of the clip's kind, added next to `near` (a track of that kind; below it
    // unless above): one step, "Move clip", that adds the track and moves the clip, or none at all
    // (editor_model_tracks.cpp).
    EditResult moveToNewTrack(const QUuid& id, double toStart, std::optional<QUuid> near, bool above,
        EditSource source = EditSource::typed);
    // New edge times in timeline seconds; a linked clip that lines up with it follows
    // (LinkedClips::followers), landing as a moved clip's does (a sound where no other sound
    // lies). Only a dragged edge snaps; an edge lands on the frame grid unless it snapped (a typed
    // one too). A dragged edge is refused with lockedRefusal on a locked track. Clips it cuts back
    // or removes are named on the status line.
    EditResult trim(const QUuid& id, std::optional<double> leftTo, std::optional<double> rightTo,
        EditSource source = EditSource::typed);

    // Splitting, blading, deleting, duplicating, overlaps; editor_model_split.cpp.
    EditResult splitAtPlayhead();
    // A cut is made only this far or more inside a clip's edges (seconds): closer to an edge it
    // would leave a sliver.
    static constexpr double kCutMargin = 0.02;
    // Whether a cut at t cuts c: t more than kCutMargin inside both its edges.
    static bool cutsInside(const Clip& c, double t)
    {
        return t > c.start + kCutMargin && t < c.end() - kCutMargin;
    }
    // Cuts every clip of the unlocked tracks (of `only`, when given) that a cut at t cuts
    // (cutsInside). Changes only the given value; returns the number of clips cut.
    static int cut(Project& project, double t, const std::optional<QSet<QUuid>>& only = std::nullopt);
    // Refused with lockedRefusal (not put on the status line) on a locked track.
    EditResult blade(const QUuid& id, double t);
    EditResult deleteSelected(bool ripple = false);
    EditResult duplicateSelected();
    // Cuts back or removes whatever lies under the clip `keep` on that track (a valid index).
    static void resolveOverlaps(Project& project, int trackIndex, const QUuid& keep);
    // The same for a clip a gesture puts down (a move, a trim, a drop, a duplicate), and the
    // pictures it cuts back or removes take their linked sound with them (LinkedClips::cutPartners):
    // the same stretch comes out of each partner on an unlocked track, except the clips of `spared`
    // (the gesture's own, which it places itself).
    static void makeRoom(Project& project, int trackIndex, const QUuid& keep, const QSet<QUuid>& spared);

    // Sound separation and linking; editor_model_sound.cpp.
    EditResult detachAudio(const QUuid& id);
    // Moves the clip's sound onto a linked clip of an audio track; returns that track's name.
    static std::optional<QString> separateSound(Project& project, const QUuid& clipID);
    static QList<QUuid> clipsWithSoundInPicture(const Project& project);
    // Separates the sound of every video clip that still has it in the picture, onto unlocked
    // audio tracks (a new one when none has room); the number of clips in *count.
    EditResult separateAllVideoSound(int* count = nullptr);
    EditResult detachAllAudio();
    EditResult separateOlderVideoSound();
    EditResult unlink(const QUuid& id);
    EditResult crossfade(const Cut& cut);

    // Markers; editor_model_markers.cpp. Times in timeline seconds.
    EditResult addMarker(std::optional<double> at = std::nullopt);
    EditResult removeMarker(const QUuid& id);
    EditResult clearMarkers();
    EditResult renameMarker(const QUuid& id, const QString& name);
    void nextMarker();
    void previousMarker();
    EditResult cutAtMarkers();

    // ---- Placing, titles, effects, documents and background -------------------------------------
    // Placing media, titles and solids; editor_model_placing.cpp. Times in timeline seconds.
    // The start of the project frame that holds t, the frame the viewer shows at t: whatever is
    // placed at the playhead (titles, solids, markers, keyframes, freeze frames, drops) starts
    // there, so the viewer shows it at once.
    double frameStart(double t) const;
    double playheadFrame() const { return frameStart(playhead()); }
    // Clip-local seconds of the playhead's frame in the clip, never below 0: where a keyframe set
    // at the playhead goes.
    double keyTime(const Clip& clip) const;
    // Puts a media item on track trackIndex at t, or routes it to a fitting track of the right kind
    // (a new one when none is free); a movie's sound goes on a linked clip of an audio track. One
    // step, "Add clip", whatever tracks it adds.
    EditResult place(const MediaItem& item, int trackIndex, double t);
    // Where a drop at t starts: 0 on an empty timeline, else t (at least 0), snapped when on, on
    // the frame that holds it.
    double dropStart(const MediaItem& item, double t) const;
    // place on a new track of the item's kind: one step that adds the track and the clip.
    EditResult placeOnNewTrack(const MediaItem& item, double t);
    // Places the items one after another from t, each at the drop start of where the one before
    // ends: on track trackIndex (each routed as place routes it), or each on a new track of its own
    // when none is given. One step for all of them, "Import media" when it also adds items not yet
    // in the bin (files an import hands over), else "Add clip".
    EditResult placeAll(const QList<MediaItem>& items, std::optional<int> trackIndex, double t);
    // At the playhead on the topmost (titles) or bottom-most (solids) video track that is free over
    // the clip's span, unlocked and not a caption track; on a new video track under the caption
    // tracks when none is. They never cut a clip, and say where the clip went on the status line.
    EditResult addTitle(const TitleTemplate& title);
    EditResult addSolid(const RGBA& color, const QString& name);
    // Effects and transitions on clips and cuts; editor_model_effects.cpp.
    EditResult apply(const EffectPresetRef& preset, std::optional<QUuid> clipID = std::nullopt);
    EditResult applyTransition(const TransitionPresetRef& preset, std::optional<QUuid> clipID = std::nullopt);
    // Touching neighbours (within half a frame) of the track, in start order; locked tracks too.
    QList<Cut> cuts(int trackIndex) const;
    QList<Cut> allCuts() const;
    void clickCut(const Cut& cut);
    // Puts the transition on the clips after the given cuts, skipping locked tracks.
    EditResult applyTransitionToCuts(const TransitionPresetRef& preset, const QList<QUuid>& cutIDs);
    EditResult applyTransitionToAllCuts(
        const TransitionPresetRef& preset, std::optional<int> trackIndex = std::nullopt);
    EditResult removeTransition(const QUuid& clipID);
    // The length in seconds of the transition leading into the clip; nothing when it has none.
    EditResult setTransitionLength(const QUuid& clipID, double seconds);
    // Removes, switches or moves (by swapping with the effect `move` places away) one effect.
    EditResult setEffect(const QUuid& clipID, const QUuid& effectID,
        std::optional<bool> enabled = std::nullopt, bool remove = false, int move = 0);
    // Removes every effect of the clip.
    EditResult clearEffects(const QUuid& clipID);
    // Not onto a locked track.
    EditResult copyEffectsToTrack(const QUuid& clipID);

    // Document commands; editor_model_documents.cpp. The project file is "<name>.tavrix".
    static inline const QString projectExtension = QStringLiteral("tavrix");
    // Each asks first when the current document has unsaved changes. Opening reads and decodes the
    // file off the main thread, with "Opening <name>…" on the status line meanwhile (opening());
    // a later open replaces one still reading. While a document is opened the commands that change
    // the document, undo, redo, new and save wait: they do nothing but show that status.
    void newProject();
    // Saving encodes and writes a snapshot of the document off the main thread, with "Saving
    // <name>…" on the status line meanwhile; the document's name, file and dirty flag change only
    // once the file is written, and an edit made meanwhile leaves the document dirty. as: always
    // ask for the destination. `done` hears on the main thread whether the file was written (at
    // once when nothing was started: the panel cancelled, a destination not on this computer, a
    // document being opened).
    using SaveDone = std::function<void(bool written)>;
    void save(bool as, SaveDone done = {});
    // save(), then waits for the writer: true when the file was written. For a caller that goes
    // on only once it is (the document about to be replaced).
    bool saveAndWait(bool as);
    // A save's file is still being written.
    bool saving() const { return !saves_.empty(); }
    // Waits for every save started to be written and puts its outcome in place: before the
    // document is replaced and before quitting.
    void finishSaving();
    void open();
    void open(const QUrl& url);
    // Asks for a destination and queues an export of a copy of the current project.
    void exportProject(Exporter::Format format);
    // The path of a file relative to a folder ("../Clips/x.mov"); none when only "/" is shared.
    static std::optional<QString> relativePath(const QUrl& of, const QUrl& from);

    // Replace background; editor_model_background.cpp. Keys the selected clip and puts a chosen
    // picture or video under it once the import has added it.
    // Refused at once when the clip's track is locked.
    EditResult replaceBackground();

private:
    struct RebuildJob;

    void startUp();
    // A project file read, decoded and its media looked up off the main thread.
    struct OpenedFile;
    // The last session's document has arrived (or there is none): it becomes the project.
    void finishRestore(std::optional<SessionSink::Restored> restored);
    void finishOpen(const QUrl& url, std::uint64_t generation, std::shared_ptr<OpenedFile> opened);
    // The decoded file becomes the document: history cleared, media offline as found, status.
    void putOpened(const QUrl& url, OpenedFile& opened);
    // A save handed to the writer, and its outcome once written.
    struct SaveRecord;
    // Puts in place, in the order they were started, the outcomes of the saves written so far.
    void settleSaves();
    void putSaved(const SaveRecord& record);
    // separateOlderVideoSound for a document just opened or restored, when it may need it.
    void separateSoundOfOlderProject();
    // Puts the status line's "Opening …" up while a document is read, and takes it down.
    void startOpening(const QString& text);
    void openingEnded();
    // The assignment of a whole document: undo, redo, open and restore. Runs the change pipeline
    // once, also for an equal value; a changed value leaves an undo step named label (unless undo
    // is suppressed). Every edit goes through its own entry point instead.
    void setProject(Project project, const QString& label);
    // The assignment behind every edit and setProject: changed when the new value differs.
    EditResult commit(Project project, const QString& label) override;
    // Where a moved or trimmed time lands: the edit point a drag snapped to, else (a typed time
    // too) the nearest frame boundary of the project.
    double landed(double wanted, double snapped, EditSource source) const;
    // Whether a move or trim from `source` snaps: only a drag, with snapping on.
    bool snapsWhen(EditSource source) const;
    // Puts on the status line the clips an edit cut back or removed that it did not name, after
    // `first` (what else the edit wants to say); nothing when both are empty.
    void reportLosses(const Project& before, const QSet<QUuid>& named, const QString& first);
    // The second half of replaceBackground: the imported item, the background under the keyed clip
    // as it was when the file was chosen, and its key on, in one step (editor_model_background.cpp).
    void placeBackground(const Clip& keyedAsChosen, const MediaItem& imported);
    // dropStart on a timeline that holds clips.
    double dropStartAmongClips(const MediaItem& item, double t) const;
    // What placing one media item did to a project value (placing.cpp).
    struct Put;
    // Puts the item on a project value at s: on track trackIndex, routed to a free track of its
    // kind (or a new one) when that track is of the other kind, or on a new track when none is
    // given; a movie's sound separated onto a linked clip.
    static Put putItem(Project& next, const MediaItem& item, std::optional<int> trackIndex, double s);
    // The status line's text for a placing, the short form when other text is on the line.
    QString placedText(const MediaItem& item, const Put& put, bool statusShown) const;
    // The refusal (said) of a placing onto a track that is gone or locked; none when it may go on.
    std::optional<EditResult> placingRefused(const MediaItem& item, int trackIndex);
    // A new title or solid (`what` in the status line) on the topmost or bottom-most free video
    // track, or a new one (a title's at the top under the caption tracks, a solid's under every
    // video track), selected.
    EditResult placeNewClip(const Clip& clip, bool topmost, const QString& what);
    // Puts a refusal on the status line and hands the result on: the operations that report
    // their own outcome there.
    EditResult shown(EditResult result);
    void projectChanged(const Project& old, const QString& label, bool changed);
    // The preview's side of a change: a build when the timing or the media changed, else the
    // frame drawn again; the build starts at once when settled, else after rebuildDebounce. Undo
    // and redo defer it to one settled call historySettle after a burst.
    void refreshPreview(bool settled);
    void refreshPreviewAfterHistory();
    // scheduleRebuild with the project's signature and media availability already taken.
    void scheduleRebuild(bool force, TimingSignature signature, QString availability);
    void cancelHistoryRefresh();
    void recordChange(const Project& old, const QString& label);
    void runBuild(const std::shared_ptr<RebuildJob>& job);
    // Which file each media item on the timeline names and whether it is offline: the timing
    // signature leaves this out, yet a relinked file or one back online must be built anew.
    QString mediaAvailability() const;
    // A build's outcome (CompositionBuilder::Result): the movie, or the message when it failed.
    void finishBuild(const std::shared_ptr<RebuildJob>& job, std::optional<BuiltMovie> movie, QString error);
    double now() const;

    // Services.
    std::shared_ptr<CompositionBuilder> builder_;
    SessionSink* session_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<Viewport> viewport_;
    std::unique_ptr<Interaction> interaction_;
    // Guards callbacks that may outlive the model (the rebuild timer, builds).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Unpublished state.
    SnapModel snapModel_; // rebuilt on every assignment of project_
    TimingSignature signature_;
    QString availability_; // mediaAvailability() at the last scheduled build
    std::shared_ptr<RebuildJob> rebuildTask_;
    std::deque<Step> undoStack_;
    std::vector<Step> redoStack_;
    bool suppressUndo_ = false;
    bool historyStep_ = false; // an undo or redo is assigning the project
    bool rebuildOwed_ = false; // a waiting build was dropped by an undo or redo: build when settled
    // The Scheduler handle of the deferred refreshPreview of an undo or redo burst; 0 when none.
    std::uint64_t historyRefresh_ = 0;
    std::optional<double> lastChange_; // absent: no change recorded since start, undo or redo
    bool restoring_ = false; // the last session is being read: the document is a stand-in
    std::uint64_t openGeneration_ = 0; // the latest open(url): a result of an earlier one is dropped
    // Raised to stop the read of the latest open(url): replaced by a later one, or the model going.
    std::shared_ptr<std::atomic<bool>> openCancel_;
    QString statusBeforeOpening_;
    std::vector<std::function<void()>> afterOpening_; // whenOpened() calls waiting
    std::unique_ptr<SerialQueue> saver_; // writes the project files, made at the first save
    std::deque<std::shared_ptr<SaveRecord>> saves_; // started and not yet put in place, oldest first
};

} // namespace tx
