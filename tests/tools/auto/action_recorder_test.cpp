/*
 * Tests an ActionRecorder through its whole cycle: recording steps, naming and storing them,
 * importing and exporting them, and replaying them on an editor model. Steps noted between start()
 * and stop() become a saved action once the naming callback returns a name, and the list is
 * written to actions.json in the test's temporary folder. A replay goes through the scheduler, so
 * after play() a test must run the pending task and then advance time before it checks the
 * project. The model's status text matters twice: it is what the user reads, and it can hold back
 * the next step of a replay.
 */
#include "tools/auto/action_recorder.h"

#include "editor/dialog_fakes.h"
#include "editor/quick_transform.h"
#include "support/hostile_files.h"
#include "tools/auto/auto_recipe.h"
#include "tools/auto/batch_operations.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeClip;

// Puts a recorder beside the base fixture's model, scheduler and clock, with the dialogs, the
// naming question and the auto edit replaced by members that log what they were asked.
class Recorder : public test::EditorFixture {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        // One transition is on offer, so a replay can name both a known preset (t.cross-dissolve)
        // and an unknown one.
        hooks.transitionPresets = [] {
            return QList<TransitionPresetRef> {
                {QStringLiteral("t.cross-dissolve"), QStringLiteral("Cross Dissolve"),
                    QStringLiteral("Dissolve"), QStringLiteral("dissolve"), {}}};
        };
        make();
        makeRecorder();
    }
    // The members declared after recorder would be destroyed before it. Resetting here lets the
    // recorder go while everything its callbacks touch is still alive.
    void TearDown() override { recorder.reset(); }

    // Also stands in for a restart of the program: the new recorder has nothing but the library
    // file to learn the saved actions from.
    void makeRecorder()
    {
        // The old recorder is gone before the next one is built, so two never work on the same
        // library at once.
        recorder.reset();
        ActionRecorder::Services s;
        s.library = library();
        s.scheduler = &scheduler;
        s.clock = &clock;
        // The model is looked up at each call instead of being captured, so the recorder follows
        // whatever the fixture holds at that moment.
        s.model = [this] { return model.get(); };
        // Logs the lines describing the steps, then replies with whatever answer holds; a test
        // sets it before stop().
        s.askName = [this](const QStringList& lines) {
            asked.append(lines);
            return answer;
        };
        // Notes which recipe was asked for and with which song; the timeline is left as it was.
        s.runAutoEdit = [this](EditorModel&, const AutoRecipe& recipe, const std::optional<QUuid>& song) {
            autoEdits.append({recipe.id, song});
        };
        recorder = std::make_unique<ActionRecorder>(s);
    }

    QString library() const { return QDir(dir->path()).filePath(QStringLiteral("actions.json")); }
    // A file that cannot be opened reads as empty, so a missing library and an empty one look the
    // same here.
    QByteArray libraryText() const
    {
        QFile f(library());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Clearing the history after placing the project makes later undo counts cover just what the
    // test itself does.
    void load(const Project& p)
    {
        putProject(p);
        model->clearHistory();
    }
    // A finished recording of the steps under `name`.
    void save(const QString& name, const QList<RecAction>& steps)
    {
        // start() drops steps left from an earlier recording, so the action holds exactly the
        // given ones.
        recorder->start();
        for (const RecAction& s : steps)
            recorder->note(s);
        // The reply must be in place before stop(), which asks for the name at once. It also stays
        // set afterwards, so a test that wants a discard has to reset it.
        answer = name;
        recorder->stop();
    }
    // Runs the replay's first task, then lets `seconds` pass.
    void run(double seconds = 0)
    {
        // play() queues its first step instead of running it. With no seconds given, that first
        // task runs and the replay then stands at its pause.
        scheduler.runPending();
        scheduler.advance(seconds);
    }

    test::FakeDialogs dialogs;
    std::unique_ptr<ActionRecorder> recorder;
    std::optional<QString> answer; // the naming question's reply; none: Discard
    // One entry for each naming question, holding the step lines it showed.
    QList<QStringList> asked;
    QList<std::pair<QString, std::optional<QUuid>>> autoEdits;
};

const RecAction fade {RecAction::FadeEnds {1}};
RecAction effect(const char* id)
{
    return RecAction::EffectOnAll {QString::fromLatin1(id)};
}

TEST_F(Recorder, KeepsStepsOnlyWhileRecordingAndDropsARepeatedEffect)
{
    // A step noted before start() is dropped, not kept for the next recording.
    recorder->note(fade);
    EXPECT_TRUE(recorder->steps().isEmpty());
    recorder->start();
    EXPECT_EQ(model->status(),
        QStringLiteral("Recording an action: do your steps (cuts, effects, transitions, titles, sound), then "
                       "press Stop."));
    // An effect equal to the step just before it is dropped: A, A, A, B, A leaves A, B, A.
    for (const char* id : {"A", "A", "A", "B", "A"})
        recorder->note(effect(id));
    // The fade separates two equal effects, so the second A is kept: a repeat is judged against
    // the last step, not the whole list.
    recorder->note(fade);
    recorder->note(effect("A"));
    EXPECT_EQ(
        recorder->steps(), (QList<RecAction> {effect("A"), effect("B"), effect("A"), fade, effect("A")}));
    // Starting again begins afresh.
    recorder->start();
    EXPECT_TRUE(recorder->steps().isEmpty());
}

TEST_F(Recorder, TheBatchFadeNotesItsStepWhileRecording)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4)};
    load(p);
    (void)fadeEnds(*model, 1, recorder.get());
    recorder->start();
    (void)fadeEnds(*model, 0.5, recorder.get());
    (void)fadeEnds(*model, 0.75); // a tool given no recorder notes nowhere
    // Of the three fades just the 0.5 s one is noted: the 1 s one came before start(), and the
    // 0.75 s one was given no recorder.
    EXPECT_EQ(recorder->steps(), (QList<RecAction> {RecAction::FadeEnds {0.5}}));
}

// The recorder speaks only to the model its services name: without one, starting and stopping
// say nothing and a replay is refused without an alert.
TEST_F(Recorder, WithoutAModelItRecordsButReportsAndReplaysNothing)
{
    // Besides the model, the library path, the clock and the naming callback are left unset, so
    // stop() has to cope without anyone to ask.
    ActionRecorder::Services s;
    s.scheduler = &scheduler;
    ActionRecorder alone(s);
    // A marker text: if the recorder wrote to the fixture's model by any route, the final status
    // check would show it.
    model->setStatus(QStringLiteral("before"));
    alone.start();
    alone.note(fade);
    EXPECT_EQ(alone.steps(), QList<RecAction> {fade});
    alone.stop();
    alone.play(RecordedAction {QUuid::createUuid(), QStringLiteral("Z"), {fade}});
    // Ten seconds give a wrongly queued step time to run, so the checks below don't pass merely
    // because nothing had its turn yet.
    run(10);
    EXPECT_FALSE(alone.replaying());
    EXPECT_EQ(model->status(), QStringLiteral("before"));
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(model->undoStack().size(), 0u);
}

TEST_F(Recorder, StopWithNothingRecordedAsksNothing)
{
    recorder->start();
    recorder->stop();
    EXPECT_FALSE(recorder->recording());
    EXPECT_EQ(model->status(), QStringLiteral("Nothing was recorded."));
    // answer is unset here, so asking would also have ended with nothing saved. The empty log is
    // what shows that no question was put.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(recorder->saved().isEmpty());
}

TEST_F(Recorder, ABlankNameIsNumberedAndTheNewActionComesFirstInTheFile)
{
    save(QStringLiteral("One"), {fade});
    save(QStringLiteral("Two"), {effect("x/y")});
    // The name is nothing but white space, and two actions are already saved, so this one becomes
    // "Action 3". It lands at index 0, ahead of the older ones.
    save(QStringLiteral(" \t "), {fade, RecAction::SilenceCut {-45}});
    EXPECT_EQ(asked.last(),
        (QStringList {QStringLiteral("\u2022 Fade in and out (1.0 s)"),
            QStringLiteral("\u2022 Silence Cut (-45 dB)")}));
    ASSERT_EQ(recorder->saved().size(), 3);
    EXPECT_EQ(recorder->saved()[0].name, QStringLiteral("Action 3"));
    EXPECT_EQ(recorder->saved()[1].name, QStringLiteral("Two"));
    EXPECT_TRUE(recorder->steps().isEmpty());
    EXPECT_EQ(model->status(), QStringLiteral("Saved the action. Find it under AUTO \u203A Actions."));
    EXPECT_EQ(libraryText(), RecordedActions::encodeLibrary(recorder->saved()));
    // The slash of x/y is stored in its escaped JSON form, which reads back as the same id.
    // Checking the raw text pins the file format as well as the round trip.
    EXPECT_TRUE(libraryText().contains(R"("preset":"x\/y")"));

    // A new recorder reads the same list back.
    const QList<RecordedAction> before = recorder->saved();
    makeRecorder();
    EXPECT_EQ(recorder->saved(), before);
}

TEST_F(Recorder, DiscardKeepsTheSavedListAndDropsTheSteps)
{
    save(QStringLiteral("Keep"), {fade});
    const QByteArray file = libraryText();
    recorder->start();
    recorder->note(fade);
    // save() left "Keep" as the reply; without this reset, stop() would save a second action.
    answer.reset();
    recorder->stop();
    EXPECT_EQ(recorder->saved().size(), 1);
    EXPECT_TRUE(recorder->steps().isEmpty());
    EXPECT_EQ(libraryText(), file);
}

TEST_F(Recorder, DeletingRewritesTheLibrary)
{
    save(QStringLiteral("A"), {fade});
    save(QStringLiteral("B"), {fade});
    // The newest action comes first, so index 1 is the older "A".
    recorder->remove(recorder->saved()[1].id);
    ASSERT_EQ(recorder->saved().size(), 1);
    EXPECT_EQ(recorder->saved()[0].name, QStringLiteral("B"));
    EXPECT_EQ(RecordedActions::decodeLibrary(libraryText()), recorder->saved());
}

TEST_F(Recorder, AnUnreadableLibraryIsSetAsideBeforeTheNextSave)
{
    // Well-formed JSON with a step the decoder does not accept. One such step is enough for the
    // whole list to load as empty.
    const QByteArray broken
        = R"([{"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","name":"A","steps":[{"fadeEnd":{}}]}])";
    {
        // The inner scope closes the file, so its bytes are on disk before the new recorder reads
        // them.
        QFile f(library());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(broken);
    }
    makeRecorder();
    EXPECT_TRUE(recorder->saved().isEmpty());
    EXPECT_EQ(libraryText(), broken); // untouched until something is saved
    save(QStringLiteral("New"), {fade});
    EXPECT_EQ(RecordedActions::decodeLibrary(libraryText()), recorder->saved());
    const QStringList aside
        = QDir(dir->path()).entryList({QStringLiteral("actions.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The suffix is eight digits, a hyphen and six digits, added after the full file name, so the
    // kept file sits beside the library.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^actions\\.json\\.unreadable-\\d{8}-\\d{6}$"))
                    .match(aside[0])
                    .hasMatch())
        << aside[0].toStdString();
    QFile kept(QDir(dir->path()).filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
}

TEST_F(Recorder, ExportProposesTheNameAndWritesTheAction)
{
    save(QStringLiteral("Intro"), {fade});
    const RecordedAction intro = recorder->saved()[0];
    // With no reply queued the panel counts as cancelled, but the fake still logs it, which is how
    // the proposed name and file types can be checked.
    recorder->exportAction(intro); // cancelled
    ASSERT_EQ(dialogs.savePanels.size(), 1u);
    EXPECT_EQ(dialogs.savePanels[0].nameField, QStringLiteral("Intro.txaction"));
    EXPECT_EQ(
        dialogs.savePanels[0].allowed.mimeTypes, QStringList {QStringLiteral("application/x-tavrix-action")});
    EXPECT_EQ(dialogs.savePanels[0].allowed.extensions, QStringList {QStringLiteral("txaction")});

    const QString path = QDir(dir->path()).filePath(QStringLiteral("out.txaction"));
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(path));
    recorder->exportAction(intro);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), RecordedActions::encode(intro));

    // A name from someone else's file cannot steer the panel into another folder.
    recorder->exportAction(RecordedAction {QUuid::createUuid(), QStringLiteral("../../x/y"), {}});
    // Each slash turns into a hyphen and the dots stay: the three slashes of ../../x/y give
    // ..-..-x-y.
    EXPECT_EQ(dialogs.savePanels.back().nameField, QStringLiteral("..-..-x-y.txaction"));
}

TEST_F(Recorder, ImportingOneFileTwiceGivesTwoActionsWithNewIds)
{
    const RecordedAction shared {QUuid::createUuid(), QStringLiteral("Shared"), {fade, effect("p")}};
    const QString path = QDir(dir->path()).filePath(QStringLiteral("in.txaction"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(RecordedActions::encode(shared));
    }
    recorder->importAction(); // cancelled
    EXPECT_TRUE(recorder->saved().isEmpty());
    ASSERT_EQ(dialogs.openPanels.size(), 1u);
    EXPECT_EQ(dialogs.openPanels[0].allowed.mimeTypes,
        (QStringList {QStringLiteral("application/x-tavrix-action"), QStringLiteral("application/json")}));

    // Each import takes one reply, so the same path is queued twice.
    dialogs.openReplies = {QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)};
    recorder->importAction();
    recorder->importAction();
    ASSERT_EQ(recorder->saved().size(), 2);
    // The later import is at index 0. Actions are removed by id, so two copies sharing one, or
    // sharing the original's, could not be told apart.
    const QUuid later = recorder->saved()[0].id, earlier = recorder->saved()[1].id;
    EXPECT_NE(later, earlier);
    EXPECT_NE(later, shared.id);
    EXPECT_NE(earlier, shared.id);
    for (const RecordedAction& a : recorder->saved())
        EXPECT_EQ(a.steps, shared.steps);
    EXPECT_EQ(RecordedActions::decodeLibrary(libraryText()), recorder->saved());
}

TEST_F(Recorder, ImportRefusesLargeAndBrokenFiles)
{
    // The name alone is importLimit characters long; the JSON around it pushes the encoded file
    // past the limit.
    const RecordedAction big {
        QUuid::createUuid(), QString(ActionRecorder::importLimit, QLatin1Char('x')), {}};
    const QString large = QDir(dir->path()).filePath(QStringLiteral("large.txaction"));
    const QString broken = QDir(dir->path()).filePath(QStringLiteral("broken.txaction"));
    QFile a(large), b(broken);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(RecordedActions::encode(big));
    b.write(R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","name":"A","steps":[{"fadeEnds":{}}]})");
    // Both files are closed so that buffered bytes reach the disk before the import looks at them.
    a.close();
    b.close();
    EXPECT_FALSE(recorder->importFile(large));
    EXPECT_FALSE(recorder->importFile(broken));
    EXPECT_FALSE(recorder->importFile(QDir(dir->path()).filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(recorder->saved().isEmpty());
    // A refused import must not write either: the library was never there and is still not
    // created.
    EXPECT_FALSE(QFile::exists(library()));
}

// Whatever stands in the library's place, the recorder starts at once; a save then replaces a link
// (its target untouched), keeps a readable file aside, or says once why it could not write.
TEST_F(Recorder, HostileLibrariesNeitherBlockNorGetFollowedNorLost)
{
    const RecordedAction kept {QUuid::createUuid(), QStringLiteral("Kept"), {fade}};
    const QByteArray one = RecordedActions::encodeLibrary({kept});
    for (const test::HostileCase& c : test::hostileCases) {
        // The recorder is dropped before its folder is emptied. Each case then starts with a bare
        // folder and no alerts, so nothing carries over from the one before.
        recorder.reset();
        QDir(dir->path()).removeRecursively();
        QDir().mkpath(dir->path());
        dialogs.alerts.clear();
        ASSERT_TRUE(test::makeHostile(c.kind, library(), one, ActionRecorder::libraryLimit + 1)) << c.name;
        makeRecorder();
        const bool throughLink = c.kind == test::Hostile::linkToFile;
        // The link is the one case whose content is loaded, giving its single action; in the
        // others the list starts empty.
        EXPECT_EQ(recorder->saved().size(), throughLink ? 1 : 0) << c.name;
        // Saving twice shows that the first save leaves a library the second can replace, and that
        // a failure is reported once rather than per save.
        save(QStringLiteral("New"), {fade});
        save(QStringLiteral("Newer"), {fade});
        // The link case counts 1 + 2 = 3, the rest 0 + 2 = 2. That includes the folder case, where
        // nothing reaches the disk but the actions stay in memory.
        EXPECT_EQ(recorder->saved().size(), throughLink ? 3 : 2) << c.name;
        const bool blocked = c.kind == test::Hostile::folder;
        ASSERT_EQ(dialogs.alerts.size(), blocked ? 1u : 0u) << c.name;
        if (blocked) {
            EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("Couldn't save your actions"));
        } else {
            EXPECT_EQ(RecordedActions::decodeLibrary(libraryText()), recorder->saved()) << c.name;
        }
        if (throughLink) {
            // The target keeps its original bytes although the library now decodes to three
            // actions, so the save replaced the link instead of writing through it.
            EXPECT_EQ(test::readAll(library() + ".target"), one);
        }
        if (c.kind == test::Hostile::oversized) {
            // One copy after two saves: the first set the oversized file aside, and the second
            // found a library the recorder had written itself.
            EXPECT_EQ(QDir(dir->path()).entryList({QStringLiteral("actions.json.unreadable-*")}).size(), 1);
        }
    }
}

TEST_F(Recorder, AFailedImportSaysWhyAndAFifoReturnsAtOnce)
{
    const QString fifo = QDir(dir->path()).filePath(QStringLiteral("pipe.txaction"));
    const QString broken = QDir(dir->path()).filePath(QStringLiteral("broken.txaction"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so an import that simply opened it would hang the test.
    ASSERT_TRUE(test::makeHostile(test::Hostile::fifo, fifo));
    {
        QFile b(broken);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("{\"id\":");
    }
    // The replies are used in this order, so the first alert below is about the pipe and the
    // second about the cut-off JSON.
    dialogs.openReplies = {QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(broken)};
    recorder->importAction();
    recorder->importAction();
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    for (const auto& [title, message] : dialogs.alerts)
        EXPECT_EQ(title, QStringLiteral("Couldn't import the action"));
    EXPECT_TRUE(
        dialogs.alerts[0].second.startsWith(QStringLiteral("pipe.txaction: it isn't a regular file")));
    EXPECT_TRUE(
        dialogs.alerts[1].second.startsWith(QStringLiteral("broken.txaction: it isn't a Tavrix action")));
    EXPECT_TRUE(recorder->saved().isEmpty());
}

TEST_F(Recorder, ReplayCountsItsStepsInTheFinalStatus)
{
    // An action without steps still goes through the scheduler: it counts as replaying until the
    // first task runs, then ends with no pause.
    recorder->play(RecordedAction {QUuid::createUuid(), QStringLiteral("X"), {}});
    EXPECT_EQ(model->status(), QStringLiteral("Playing action \"X\"\u2026"));
    EXPECT_TRUE(recorder->replaying());
    run();
    EXPECT_EQ(model->status(), QStringLiteral("Action \"X\" done (0 steps)."));
    EXPECT_FALSE(recorder->replaying());

    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4)};
    load(p);
    recorder->play(RecordedAction {QUuid::createUuid(), QStringLiteral("Y"), {fade}});
    run();
    EXPECT_EQ(model->project().tracks[2].clips[0].fadeIn, 1.0);
    EXPECT_EQ(model->status(), QStringLiteral("Faded in from black and out to black (1.0 s)."));
    // Right after the step its own message is showing; the closing status replaces it one
    // stepPause later.
    scheduler.advance(ActionRecorder::stepPause);
    EXPECT_EQ(model->status(), QStringLiteral("Action \"Y\" done (1 step)."));
}

TEST_F(Recorder, ReplayWaitsWhileTheStatusSaysAnOperationIsAtWork)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4)};
    load(p);
    recorder->play(
        RecordedAction {QUuid::createUuid(), QStringLiteral("W"), {fade, RecAction::FadeEnds {2}}});
    run();
    model->setStatus(QStringLiteral("Still working\u2026"));
    // The pause after the step has passed and ten further looks have found the same busy text, yet
    // the replay neither goes on nor gives up.
    scheduler.advance(ActionRecorder::stepPause + 10 * ActionRecorder::lookPause);
    EXPECT_EQ(model->project().tracks[2].clips[0].fadeIn, 1.0); // the second step has not run
    model->setStatus(QStringLiteral("Done."));
    // The replay learns of the change at its next look, so a single lookPause is enough for the
    // second step to run.
    scheduler.advance(ActionRecorder::lookPause);
    EXPECT_EQ(model->project().tracks[2].clips[0].fadeIn, 2.0);
    scheduler.advance(ActionRecorder::stepPause);
    EXPECT_EQ(model->status(), QStringLiteral("Action \"W\" done (2 steps)."));
}

TEST_F(Recorder, AStepThatSetsNoStatusDoesNotWaitOnTheReplaysOwnText)
{
    // A skipped step leaves the replay's own "Playing action …" text: no work is under way, so the
    // replay goes on after the step's pause instead of looking at it for 30 s, and ends done.
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4)};
    load(p);
    recorder->play(RecordedAction {
        QUuid::createUuid(), QStringLiteral("S"), {RecAction::NormalizeAll {QStringLiteral("Loud")}, fade}});
    run();
    EXPECT_EQ(model->status(), QStringLiteral("Playing action \"S\"\u2026"));
    scheduler.advance(ActionRecorder::stepPause);
    EXPECT_EQ(model->project().tracks[2].clips[0].fadeIn, 1.0) << "the second step ran after one pause";
    scheduler.advance(ActionRecorder::stepPause);
    EXPECT_FALSE(recorder->replaying());
    // The step that did nothing is still counted: the total is the number of steps played, not of
    // changes made.
    EXPECT_EQ(model->status(), QStringLiteral("Action \"S\" done (2 steps)."));
}

TEST_F(Recorder, QuickKeysReplayOnEveryPictureClip)
{
    Project p;
    p.tracks[1].clips = {makeClip("A", 0, 6), makeClip("B", 6, 1.5)};
    p.tracks[2].clips = {makeClip("C", 0, 3)};
    p.tracks[2].locked = true;
    load(p);
    recorder->play(RecordedAction {QUuid::createUuid(), QStringLiteral("Q"),
        {RecAction::QuickOnAll {QStringLiteral("fadeIn")},
            RecAction::QuickOnAll {QStringLiteral("wobble")}}});
    // Two steps need two pauses; the extra 0.1 s keeps the end of the replay clear of the exact
    // boundary.
    run(2 * ActionRecorder::stepPause + 0.1);
    const QList<Clip>& clips = model->project().tracks[1].clips;
    // Both steps have run by now, so this also shows that "wobble" left the opacity curve of
    // "fadeIn" as it was.
    EXPECT_EQ(clips[0].transform.opacity, QuickTransform::fadeIn(6)); // 1 s on a 6 s clip
    EXPECT_EQ(clips[1].transform.opacity, QuickTransform::fadeIn(1.5)); // a third of a short one
    EXPECT_TRUE(model->project().tracks[2].clips[0].transform.opacity.keys.isEmpty()) << "locked";
    EXPECT_EQ(model->status(), QStringLiteral("Action \"Q\" done (2 steps)."));
}

TEST_F(Recorder, AReplayAddsNothingToARecordingAndASecondReplayIsRefused)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4)};
    load(p);
    recorder->start();
    const RecordedAction action {QUuid::createUuid(), QStringLiteral("R"), {fade, fade}};
    recorder->play(action);
    // The first replay is still waiting in the scheduler, which is enough for this one to be
    // refused with an alert.
    recorder->play(action);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, QStringLiteral("An action is already playing"));
    run(10);
    EXPECT_FALSE(recorder->replaying());
    // The recording was open throughout, yet neither replayed fade was noted in it.
    EXPECT_TRUE(recorder->steps().isEmpty());
    EXPECT_EQ(model->undoStack().size(), 1u); // one fade change; the second was equal
    (void)fadeEnds(*model, 1, recorder.get());
    // The recording outlives the replay: the direct fade is noted, even though the clip already
    // had a one-second fade.
    EXPECT_EQ(recorder->steps(), QList<RecAction> {fade});
}

TEST_F(Recorder, ReplayedStepsCallTheirOperationsOnTheWholeTimeline)
{
    Project p;
    MediaItem song;
    song.name = QStringLiteral("song");
    song.hasAudio = true;
    song.hasVideo = false;
    MediaItem movie;
    movie.name = QStringLiteral("movie");
    movie.hasAudio = true;
    movie.hasVideo = true;
    // The movie comes first and has sound too, so a recipe handed simply the first item with audio
    // would get the wrong one; the song has no picture.
    p.media = {movie, song};
    Clip a = makeClip("A", 0, 3, movie.id), b = makeClip("B", 3, 8, movie.id);
    // This cut already has a different, shorter transition, so the replay has to replace it and
    // not just fill empty cuts.
    b.transitionIn = TransitionInstance {QStringLiteral("t.x"), QStringLiteral("x"), 0.2, {}};
    p.tracks[2].clips = {a, b, makeClip("C", 11, 2, movie.id)};
    p.tracks[1].clips = {makeClip("D", 0, 2), makeClip("E", 2, 2)};
    load(p);
    // Each known id is followed by an unknown one of the same kind. The unknown ones must neither
    // undo the step before them nor stop the replay.
    recorder->play(RecordedAction {QUuid::createUuid(), QStringLiteral("All"),
        {RecAction::TransitionOnAllCuts {QStringLiteral("t.cross-dissolve"), 0.6},
            RecAction::TransitionOnAllCuts {QStringLiteral("t.unknown"), 3},
            RecAction::AutoEdit {QStringLiteral("musicvideo")}, RecAction::AutoEdit {QStringLiteral("nope")},
            RecAction::AudioFXOnAll {QStringLiteral("eq"), {}},
            RecAction::AudioFXOnAll {QStringLiteral("harmonvale:ZZZZ"), {}}}});
    run(60);
    ASSERT_FALSE(recorder->replaying());
    for (int track : {1, 2})
        for (const Clip& c : model->project().tracks[track].clips) {
            // A clip at 0 has no cut before it, so no transition is expected there.
            if (c.start == 0)
                continue;
            ASSERT_TRUE(c.transitionIn) << c.name.toStdString();
            EXPECT_EQ(c.transitionIn->presetID, QStringLiteral("t.cross-dissolve"));
            // 0.6 s, not 3 s: the unknown preset that followed did not touch the cuts.
            EXPECT_DOUBLE_EQ(c.transitionIn->duration, 0.6) << c.name.toStdString();
        }
    // One call for two AutoEdit steps: "nope" matched no recipe and never reached the callback.
    EXPECT_EQ(autoEdits,
        (QList<std::pair<QString, std::optional<QUuid>>> {{QStringLiteral("musicvideo"), song.id}}));
    // The eq went on the three clips with sound; the unknown catalogue code added nothing.
    for (const Clip& c : model->project().tracks[2].clips) {
        ASSERT_TRUE(c.audioFX);
        EXPECT_EQ(c.audioFX->size(), 1);
    }
    // D was given neither media item, so it has no sound to put an effect on and is passed over.
    EXPECT_FALSE(model->project().tracks[1].clips[0].audioFX);
}

} // namespace
} // namespace tx
