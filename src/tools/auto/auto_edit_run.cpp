/*
 * A run passes through three stages: run() checks and copies its input, a job on pool_ analyses
 * the files and makes the versions, and a callback posted to the scheduler puts them into the
 * model as one edit. The stages share one heap-allocated flag. Its presence in current_ means a
 * run is in progress, and its value means cancelled. The callback tests that value before it
 * touches the model or the runner, so the result of a cancelled run is dropped even when it was
 * already posted.
 */
#include "tools/auto/auto_edit_run.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "model/sequences.h"
#include "platform/sys/scheduler.h"
#include "tools/auto/action_recorder.h"
#include "tools/auto/auto_editor.h"
#include "tools/auto/media_analysis.h"

#include <QDateTime>
#include <QPointer>

namespace tx {

namespace {

constexpr double sceneMinimum = 8; // seconds; shorter clips are not searched for scene changes

struct Versions {
    // One track list per version, in the order of the sequences; a cancelled run leaves it shorter
    // than asked.
    QList<QList<Track>> tracks;
    std::optional<Beats> beats;
};

} // namespace

AutoEditRun::AutoEditRun(std::function<std::uint64_t()> seed)
    : seed_(std::move(seed))
{
    // Calling an empty std::function throws, so the default is put in place before run() can use
    // it.
    if (!seed_)
        seed_ = [] { return std::uint64_t(QDateTime::currentMSecsSinceEpoch()); };
}

AutoEditRun::~AutoEditRun()
{
    // The flag is set before the wait so that the worker leaves at its next check instead of
    // finishing every file and version first.
    cancel();
    pool_.waitForDone();
}

void AutoEditRun::setRecorder(ActionRecorder* recorder)
{
    recorder_ = recorder;
}

void AutoEditRun::cancel()
{
    // The worker holds its own reference to the flag, so dropping this one is enough: running()
    // turns false at once, and a new run can queue behind the old one while that winds down.
    if (current_)
        current_->store(true);
    current_.reset();
}

void AutoEditRun::run(EditorModel& model, const AutoRecipe& recipe, const std::optional<QUuid>& musicID,
    int count, std::optional<double> length)
{
    QList<MediaItem> candidates;
    for (const MediaItem& m : model.project().media)
        if (m.hasVideo && !model.offline().contains(m.id))
            candidates.append(m);
    if (candidates.isEmpty()) {
        model.alert(QStringLiteral("Import some clips or photos first"),
            QStringLiteral("Auto Edit builds an edit from the video clips and photos in your Media bin."));
        return;
    }
    if (current_) {
        model.setStatus(QStringLiteral("Auto Edit is still making the last edits."));
        return;
    }
    std::optional<MediaItem> song;
    // The song is looked up in the whole bin, not among the candidates, so an item without video
    // qualifies. An unknown id leaves the song empty and the edit is made without music.
    if (musicID)
        for (const MediaItem& m : model.project().media)
            if (m.id == *musicID) {
                song = m;
                break;
            }
    // The caller's recipe may be gone by the time the worker reads it.
    AutoRecipe copy = recipe;
    if (length)
        copy.target = *length;
    model.setStatus(QStringLiteral("Auto Edit: listening to the song and looking through your clips\u2026"));

    QList<MediaItem> videos;
    for (const MediaItem& m : candidates)
        if (!m.isImage)
            videos.append(m);
    const int versions = std::max(count, 1);
    const int fps = int(model.project().settings.fps);
    const std::uint64_t base = seed_();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    current_ = cancelled;
    Scheduler* scheduler = &model.scheduler();
    QPointer<EditorModel> guard(&model);
    QPointer<ActionRecorder> recorder = recorder_; // read on the main thread only
    // The flag is compared, not the runner: a cancelled run must not clear its successor's mark.
    auto finished = [this, cancelled] {
        if (current_ == cancelled)
            current_.reset();
    };

    pool_.start([=] {
        Versions out;
        if (song && !cancelled->load())
            out.beats = MediaAnalysis::beats(song->url.toLocalFile());
        AutoEditor::SceneMap scenes;
        if (copy.useScenes)
            for (const MediaItem& v : videos) {
                if (cancelled->load())
                    break;
                if (v.duration <= sceneMinimum)
                    continue;
                // The clip's opening counts as a scene, so changes at 3.2 and 9 s are stored as 0,
                // 3.2, 9.
                QList<double> list {0};
                for (double t : MediaAnalysis::sceneChanges(v.url.toLocalFile(), 0, v.duration, 0.5))
                    list.append(t);
                scenes.insert(v.id, list);
            }
        // Each version gets its own seed and so its own draws: a base of 1000 gives 1000, 8919 and
        // 16838.
        for (int k = 0; k < versions && !cancelled->load(); ++k)
            out.tracks.append(AutoEditor::make(
                copy, candidates, song, out.beats, scenes, base + 7919 * std::uint64_t(k), fps));
        scheduler->post([=] {
            if (cancelled->load() || !guard)
                return;
            // This reaches into the runner, which the cancel check above makes possible: the
            // destructor sets the flag of an unfinished run.
            finished();
            EditorModel& m = *guard;
            // One step: every version a sequence of its own, the first of them opened. The active
            // sequence's tracks are parked as they are: no lock stops it.
            if (!out.tracks.isEmpty()) {
                m.setSelection(Selection::none());
                m.setSelectedCuts({});
                const EditResult made = m.edit(QStringLiteral("Auto Edit"), wholeDocument(), [&](Project& p) {
                    std::optional<QUuid> first;
                    // Each name is made unique against the project as changed so far, which
                    // includes the versions added just before. The first id is set by the end, as
                    // the list was found not to be empty.
                    for (int k = 0; k < out.tracks.size(); ++k) {
                        const QUuid id = Sequences::add(p,
                            Sequences::uniqueName(
                                p, QStringLiteral("Auto \u00B7 %1 %2").arg(copy.name).arg(k + 1)),
                            false, out.tracks[k]);
                        first = first.value_or(id);
                    }
                    (void)Sequences::switchTo(p, *first);
                });
                if (made.changed)
                    m.seek(0, true);
            }
            if (recorder)
                recorder->note(RecAction::AutoEdit {copy.id});
            QString status = QStringLiteral("Made %1 edit%2 with %3")
                                 .arg(versions)
                                 .arg(versions == 1 ? QString() : QStringLiteral("s"))
                                 .arg(copy.name);
            if (out.beats)
                status += QString::asprintf(" (song at %.0f BPM)", out.beats->bpm);
            status += QStringLiteral(". Each is its own tab above the timeline; click through them, keep the "
                                     "best and fine-tune it.");
            m.setStatus(status);
        });
    });
}

} // namespace tx
