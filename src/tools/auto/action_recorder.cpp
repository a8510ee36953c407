/*
 * Collects whole-timeline steps, keeps named lists of them in a library file and replays one on
 * the model. Steps enter through note() and leave through stop(), which puts them in the saved
 * list; a change of that list ends in persist(), which writes the whole list. A replay is a chain
 * of scheduler callbacks: play() posts runStep(), which does one step and schedules look(), and
 * look() either schedules itself again or calls runStep() for the next index, until finish(). The
 * replaying_ flag spans that chain, refuses a second replay and keeps replayed steps out of a
 * recording.
 */
#include "tools/auto/action_recorder.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "audio/loudness_normalizer.h"
#include "audio/loudness_target.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "editor/quick_transform.h"
#include "editor/transition_preset_ref.h"
#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"
#include "platform/sys/scheduler.h"
#include "tools/auto/auto_recipe.h"
#include "tools/auto/auto_tools.h"
#include "tools/auto/batch_operations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace tx {

namespace {

// look() takes a status ending in this as work under way; play() ends its own opening text with it
// too.
const QString working = QStringLiteral("\u2026");

QString stepCount(qsizetype n)
{
    return QStringLiteral("%1 step%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// Blanks and tabs off both ends.
QString trimmedName(const QString& s)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype a = 0, b = s.size();
    // The bound on b matters for a name of blanks alone: it comes out empty, and stop() then gives
    // it a numbered name.
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && blank(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

// A name as a proposed file name: a name may come from an imported file, so it must not lead the
// panel into another folder.
QString fileNameOf(const QString& name)
{
    QString out = name;
    // Each bad character is swapped for one dash, so "../x" becomes "..-x", a single file name.
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    return out;
}

// Does one step on the whole timeline with the operations' defaults for what the step does not
// store, its numbers held to BatchRange (or the effect's table) by the operations; a step whose
// recipe, preset, target or effect is unknown does nothing. A refused step leaves the replay to
// run on: the model's own commands have put their refusal on the status line already.
void doStep(EditorModel& model, const RecAction& step, const ActionRecorder::Services& services,
    ActionRecorder* recorder)
{
    // The final else takes whatever step type no branch names and reads its seconds, so a new step
    // type needs a branch of its own above it. Steps that the operations offer back to the
    // recorder during a replay are dropped by note().
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, RecAction::BeatSync>) {
                (void)beatSync(model, int(BatchRange::beatEvery(c.every)), c.downbeats, true, recorder);
            } else if constexpr (std::is_same_v<C, RecAction::SceneDetect>) {
                (void)sceneDetect(model, std::nullopt, 0.5, recorder);
            } else if constexpr (std::is_same_v<C, RecAction::SilenceCut>) {
                (void)silenceCut(model, std::nullopt, BatchRange::silenceThreshold().clamped(c.threshold),
                    0.6, 0.12, recorder);
            } else if constexpr (std::is_same_v<C, RecAction::AutoEnhance>) {
                (void)autoEnhance(model, std::nullopt, 1.0, recorder);
            } else if constexpr (std::is_same_v<C, RecAction::AutoEdit>) {
                const auto recipe = AutoRecipes::find(c.recipe);
                if (!recipe || !services.runAutoEdit)
                    return;
                std::optional<QUuid> song;
                // The song comes from the project open at replay: the first media item with sound
                // and no picture. With none, the runner gets an empty optional.
                for (const MediaItem& m : model.project().media)
                    if (m.hasAudio && !m.hasVideo) {
                        song = m.id;
                        break;
                    }
                services.runAutoEdit(model, *recipe, song);
            } else if constexpr (std::is_same_v<C, RecAction::EffectOnAll>) {
                (void)applyEffectToAll(model, c.preset);
            } else if constexpr (std::is_same_v<C, RecAction::TransitionOnAllCuts>) {
                const QList<TransitionPresetRef> presets = model.hooks().transitionPresets
                    ? model.hooks().transitionPresets()
                    : QList<TransitionPresetRef>();
                const auto preset = std::find_if(presets.begin(), presets.end(),
                    [&](const TransitionPresetRef& p) { return p.id == c.preset; });
                // Leaving here also skips the length change below, so an unknown preset does not
                // retime transitions already on the timeline.
                if (preset == presets.end())
                    return;
                (void)model.applyTransitionToAllCuts(*preset, std::nullopt);
                (void)setAllTransitionLengths(model, c.duration);
            } else if constexpr (std::is_same_v<C, RecAction::Title>) {
                (void)addTitleAt(model, c.templateName, c.text, c.atEnd);
            } else if constexpr (std::is_same_v<C, RecAction::NormalizeAll>) {
                if (const auto target = loudnessTargetFromRaw(c.target))
                    normalizeAll(model, *target);
            } else if constexpr (std::is_same_v<C, RecAction::AudioFXOnAll>) {
                const QString prefix = QStringLiteral("harmonvale:");
                // A prefixed kind is looked up by the rest of its text. One that the catalogue
                // lacks, like a kind without the prefix, goes on to audioFXKindFromRaw().
                const FXSpec* effectDef = c.kind.startsWith(prefix)
                    ? audioEffects(model).catalog().effectDef(c.kind.mid(prefix.size()))
                    : nullptr;
                if (effectDef) {
                    // Keys the effect lacks are dropped; the values are held to its table there.
                    ParamValues params;
                    // The factory passed on below holds its own copy of these values but only a
                    // pointer to the effect's definition, so the catalogue must stay alive while
                    // the factory can be called.
                    for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
                        params[it.key().toStdString()] = it.value();
                    (void)addAudioFXToAll(model, effectDef->name,
                        [effectDef, params] { return makeHarmonvaleFX(*effectDef, params); });
                } else if (const auto kind = audioFXKindFromRaw(c.kind)) {
                    (void)addAudioFXToAll(model, *kind, c.params);
                }
            } else if constexpr (std::is_same_v<C, RecAction::DetachAllAudio>) {
                (void)model.detachAllAudio();
            } else if constexpr (std::is_same_v<C, RecAction::QuickOnAll>) {
                if (const auto key = QuickTransform::fromName(c.key))
                    (void)quickOnAll(model, *key);
            } else {
                (void)fadeEnds(model, c.seconds, recorder);
            }
        },
        step.step);
}

} // namespace

// State of one running replay, shared by the callbacks of its chain and freed with the last of
// them. The model is held weakly: when it is destroyed, the next callback sees null and ends the
// chain.
struct ActionRecorder::Replay {
    QPointer<EditorModel> model;
    RecordedAction action; // a copy: later changes of the saved list do not reach a running replay
    // Chosen once in play(), so all pauses of one replay run on the same scheduler.
    Scheduler* scheduler = nullptr;
    QString started; // the status text the replay began with
};

ActionRecorder::ActionRecorder(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    if (services_.library.isEmpty())
        return;
    const SafeFile::Read file = SafeFile::read(services_.library, libraryLimit);
    // Nothing to keep in a FIFO, a folder or a link loop; the first write replaces what it can.
    if (file.status == SafeFile::Status::missing || file.status == SafeFile::Status::notRegular
        || file.status == SafeFile::Status::linkLoop)
        return;
    std::optional<QList<RecordedAction>> read;
    // A failed read, JSON nested deeper than 16 levels and a failed decode all leave the result
    // empty and share the branch below. The depth is tested before the decoder gets the data.
    if (file.ok() && SafeFile::jsonDepthWithin(file.data, 16))
        read = RecordedActions::decodeLibrary(file.data);
    if (!read) {
        // Kept as it is until the next save sets it aside, so nothing the user had is lost.
        unreadable_ = true;
        return;
    }
    saved_ = *read;
    // Calls persist() and not setSaved(): nobody can be connected to changed() while the object is
    // still being built.
    persist();
}

ActionRecorder::ActionRecorder()
    : ActionRecorder(Services {})
{
}

ActionRecorder::~ActionRecorder() = default;

// Asked anew at each use, so the answer may differ between two calls; callers must handle null.
EditorModel* ActionRecorder::model() const
{
    return services_.model ? services_.model() : nullptr;
}

void ActionRecorder::note(const RecAction& step)
{
    // A recording can be on while a replay runs. The steps replayed then are not added to it.
    if (!recording_ || replaying_)
        return;
    // Only neighbouring steps are compared: presets A, A, B, A are kept as A, B, A. A different
    // step in between also makes the same preset count again.
    if (const auto* effect = std::get_if<RecAction::EffectOnAll>(&step.step); effect && !steps_.isEmpty())
        if (const auto* last = std::get_if<RecAction::EffectOnAll>(&steps_.last().step);
            last && last->preset == effect->preset)
            return;
    steps_.append(step);
    emit changed();
}

void ActionRecorder::start()
{
    // Calling start() during a recording throws away the steps kept so far and goes on recording.
    steps_.clear();
    recording_ = true;
    emit changed();
    if (EditorModel* model = this->model())
        model->setStatus(QStringLiteral("Recording an action: do your steps (cuts, effects, transitions, "
                                        "titles, sound), then press Stop."));
}

void ActionRecorder::stop()
{
    // Goes off before askName() runs, so a step offered while the question is open is dropped and
    // not added to the list being named.
    recording_ = false;
    emit changed();
    if (steps_.isEmpty()) {
        if (EditorModel* model = this->model())
            model->setStatus(QStringLiteral("Nothing was recorded."));
        return;
    }
    // The steps' catalogue effects are named from the model's catalogue (none without a model).
    static const AudioCatalog noCatalog;
    const EditorModel* named = model();
    const AudioCatalog& audio = named ? audioEffects(*named).catalog() : noCatalog;
    QStringList lines;
    for (const RecAction& s : steps_)
        lines << QStringLiteral("\u2022 ") + s.label(audio);
    const std::optional<QString> typed = services_.askName ? services_.askName(lines) : std::nullopt;
    if (typed) {
        QString name = trimmedName(*typed);
        // An empty name still saves the action; with two actions in the list it becomes "Action
        // 3".
        if (name.isEmpty())
            name = QStringLiteral("Action %1").arg(saved_.size() + 1);
        QList<RecordedAction> next = saved_;
        next.prepend(RecordedAction {QUuid::createUuid(), name, steps_});
        setSaved(next);
        if (EditorModel* model = this->model())
            model->setStatus(QStringLiteral("Saved the action. Find it under AUTO \u203A Actions."));
    }
    // Reached after a save and after a discard alike; the saved action holds its own copy of the
    // steps.
    steps_.clear();
    emit changed();
}

// The list in memory is replaced first and stays even when the write fails. changed() comes last,
// so listeners run after the write was tried.
void ActionRecorder::setSaved(QList<RecordedAction> actions)
{
    saved_ = std::move(actions);
    persist();
    emit changed();
}

// An id that matches nothing leaves the list as it is, but the file is still written and changed()
// emitted.
void ActionRecorder::remove(const QUuid& id)
{
    QList<RecordedAction> kept = saved_;
    kept.removeIf([&id](const RecordedAction& a) { return a.id == id; });
    setSaved(kept);
}

// Moves the unreadable library to a time-stamped name beside it. unreadable_ is cleared only when
// the path is free, either because the file is already gone or because the move returned a new
// path; otherwise the flag stays and persist() does not write.
void ActionRecorder::setAside()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        (services_.clock ? *services_.clock : Clock::system()).wallNow().time_since_epoch());
    const QString stamp
        = QDateTime::fromMSecsSinceEpoch(ms.count()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (SafeFile::inspect(services_.library) == SafeFile::Status::missing
        || !SafeFile::setAside(services_.library, services_.library + QStringLiteral(".unreadable-") + stamp)
                .isEmpty())
        unreadable_ = false;
}

void ActionRecorder::persist()
{
    if (services_.library.isEmpty())
        return;
    // Tried again on each save, so a file that could not be moved once may still be moved at a
    // later change.
    if (unreadable_)
        setAside();
    // A file that could not be set aside is not overwritten.
    if (unreadable_) {
        writeFailed(QStringLiteral("the unreadable file in its place couldn't be moved aside"));
        return;
    }
    // The folder may not exist before the first save. The result is not looked at here; the write
    // below decides between success and failure.
    QFileInfo(services_.library).dir().mkpath(QStringLiteral("."));
    const SafeFile::Write written
        = SafeFile::write(services_.library, RecordedActions::encodeLibrary(saved_));
    // A good write clears the flag, so a later failure is announced again.
    if (written.ok)
        failing_ = false;
    else
        writeFailed(written.error);
}

void ActionRecorder::writeFailed(const QString& reason)
{
    // Once per failing streak: the list stays in memory and the next change writes it again.
    if (failing_)
        return;
    // Set before the alert, so that a save made while the alert is open cannot raise a second one.
    failing_ = true;
    if (EditorModel* model = this->model())
        model->alert(QStringLiteral("Couldn't save your actions"),
            QStringLiteral("They stay in the AUTO menu until Tavrix quits, but %1 couldn't be written: %2.")
                .arg(QFileInfo(services_.library).fileName(), reason));
}

// Null when neither the services nor a model's hooks supply panels; export and import then return
// without doing anything.
FileDialogs* ActionRecorder::dialogs() const
{
    if (services_.dialogs)
        return services_.dialogs;
    EditorModel* editor = model();
    return editor ? editor->hooks().dialogs : nullptr;
}

void ActionRecorder::exportAction(const RecordedAction& action)
{
    FileDialogs* panels = dialogs();
    if (!panels)
        return;
    FileDialogs::SavePanel panel;
    panel.allowed = {{mimeType}, {extension}};
    panel.nameField = fileNameOf(action.name) + QStringLiteral(".") + extension;
    const std::optional<QUrl> url = panels->save(panel);
    // No URL means that no destination was chosen, and one that is not local has no path for QFile
    // to open.
    if (!url || !url->isLocalFile())
        return;
    QFile file(url->toLocalFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(RecordedActions::encode(action));
}

void ActionRecorder::importAction()
{
    FileDialogs* panels = dialogs();
    if (!panels)
        return;
    FileDialogs::OpenPanel panel;
    // Plain JSON can be picked as well, because importFile() judges a file by its content and not
    // by its extension.
    panel.allowed = {{mimeType, QStringLiteral("application/json")}, {extension, QStringLiteral("json")}};
    const std::optional<QUrl> url = panels->open(panel);
    if (!url || !url->isLocalFile())
        return;
    // Filled on every path where importFile() returns false, so the alert below has a reason to
    // show.
    QString why;
    if (!importFile(url->toLocalFile(), &why))
        if (EditorModel* model = this->model())
            model->alert(QStringLiteral("Couldn't import the action"),
                QFileInfo(url->toLocalFile()).fileName() + QStringLiteral(": ") + why + u'.');
}

bool ActionRecorder::importFile(const QString& path, QString* why)
{
    const SafeFile::Read file = SafeFile::read(path, importLimit);
    if (!file.ok()) {
        if (why)
            *why
                = file.status == SafeFile::Status::missing ? QStringLiteral("it can't be found") : file.error;
        return false;
    }
    // As for the library, the nesting depth is tested before decoding; too deep a file is reported
    // with the same reason as one that does not decode.
    std::optional<RecordedAction> action
        = SafeFile::jsonDepthWithin(file.data, 16) ? RecordedActions::decode(file.data) : std::nullopt;
    if (!action) {
        if (why)
            *why = QStringLiteral("it isn't a Tavrix action file, or it is damaged");
        return false;
    }
    // A fresh id keeps this action apart from any other in the list, including an earlier import
    // of the same file. remove() takes out every action with a matching id, so a shared one would
    // delete both.
    action->id = QUuid::createUuid();
    QList<RecordedAction> next = saved_;
    next.prepend(*action);
    setSaved(next);
    return true;
}

void ActionRecorder::play(const RecordedAction& action)
{
    EditorModel* model = this->model();
    if (!model)
        return;
    // Two replays would interleave their steps on one timeline, and the first to end would let the
    // other's steps into a recording.
    if (replaying_) {
        model->alert(QStringLiteral("An action is already playing"),
            QStringLiteral("Wait until it is done, then play the action again."));
        return;
    }
    // Set before the first step is posted, so a second play() arriving in between is already
    // refused. From here on, each end of the chain must clear it, or no action could be played
    // again.
    replaying_ = true;
    auto replay = std::make_shared<Replay>();
    replay->started = QStringLiteral("Playing action \"") + action.name + QStringLiteral("\"") + working;
    model->setStatus(replay->started);
    replay->model = model;
    replay->action = action;
    replay->scheduler = services_.scheduler ? services_.scheduler : &model->scheduler();
    QPointer<ActionRecorder> self(this);
    // The callbacks hold the recorder weakly: once it is destroyed, the pending one does nothing
    // and the chain stops there.
    replay->scheduler->post([self, replay] {
        if (self)
            self->runStep(replay, 0);
    });
}

void ActionRecorder::runStep(const std::shared_ptr<Replay>& replay, qsizetype index)
{
    // The model can go away during a pause. There is then nowhere to report, but the flag must
    // still be cleared so that later replays are accepted.
    if (!replay->model) {
        replaying_ = false;
        return;
    }
    // Also the way out for an action without steps, which ends at once as "done (0 steps)".
    if (index >= replay->action.steps.size()) {
        finish(replay);
        return;
    }
    doStep(*replay->model, replay->action.steps[index], services_, this);
    QPointer<ActionRecorder> self(this);
    // The pause follows every step, even a skipped one and the last, so an action of four steps
    // takes at least 6 s. The count of looks starts at 0 again for each step.
    replay->scheduler->after(stepPause, [self, replay, index] {
        if (self)
            self->look(replay, index, 0);
    });
}

void ActionRecorder::look(const std::shared_ptr<Replay>& replay, qsizetype index, int looks)
{
    if (!replay->model) {
        replaying_ = false;
        return;
    }
    // Only an operation's own "…" means work under way: the replay's own text at its start stays
    // when a step sets no status (a skipped one), and waiting on it would cost every such step 30 s.
    const QString status = replay->model->status();
    // Looks 0 to 59 may each schedule another; look 60 goes on whatever the status says. An
    // operation that never changes its status thus delays the replay but cannot stop it.
    if (looks < maxLooks && status.endsWith(working) && status != replay->started) {
        QPointer<ActionRecorder> self(this);
        replay->scheduler->after(lookPause, [self, replay, index, looks] {
            if (self)
                self->look(replay, index, looks + 1);
        });
        return;
    }
    runStep(replay, index + 1);
}

// Called by runStep() right after its null test of the model, so the model is used here without
// another. The flag is cleared before the status is set, so whatever reacts to that text can
// already start a new replay.
void ActionRecorder::finish(const std::shared_ptr<Replay>& replay)
{
    replaying_ = false;
    replay->model->setStatus(QStringLiteral("Action \"") + replay->action.name + QStringLiteral("\" done (")
        + stepCount(replay->action.steps.size()) + QStringLiteral(")."));
}

} // namespace tx
