// Opening a document off the main thread: the last session at start-up and a project file opened
// from the menu are read and decoded elsewhere, the status line says "Opening …" meanwhile, the
// editing commands wait for the document, and nothing of the stand-in reaches the session.
#include "dialog_fakes.h"

#include "editor/document_read_step.h"
#include "editor/editor_services.h"
#include "editor/session_store_sink.h"
#include "model/watchdog.h"
#include "platform/sys/background_job.h"
#include "support/scoped_switch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tx::test {

namespace {

// A session whose start-up read is held until the test lets it arrive.
class HeldSession : public FakeSession {
public:
    void restore(RestoreDone done) override
    {
        ++restores;
        held = std::move(done);
    }
    void flush() override { ++flushes; }
    void arrive()
    {
        ASSERT_TRUE(held);
        std::exchange(held, nullptr)(stored);
    }

    RestoreDone held;
    int restores = 0;
    int flushes = 0;
};

// A project file's read held on the reading thread: each piece waits there until the test lets
// the read go, and is counted.
class HeldRead {
public:
    // The read step for the opens started while `hold` lives.
    std::function<void()> step()
    {
        return [this] {
            std::unique_lock lock(mutex_);
            ++pieces_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        };
    }
    // Whether the read has come to its first piece (bounded, so that a read that never comes fails
    // the test instead of hanging it).
    bool reached()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return pieces_ > 0; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int pieces()
    {
        std::lock_guard lock(mutex_);
        return pieces_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int pieces_ = 0;
    bool released_ = false;
};

bool writeOpeningFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

class Opening : public DialogFixture {
protected:
    void SetUp() override
    {
        wire();
        hooks.generateThumbs = [this](EditorModel&, const MediaItem&) {
            thumbSteps.push_back(QString::fromLatin1(MainActivity::current() ? MainActivity::current() : ""));
        };
    }
    void TearDown() override { model.reset(); }

    // The model on the held session.
    void makeHeld() { makeOn(held); }

    // A project file on disk holding a clip and one media item that is there.
    QUrl projectFile(const QString& name, const QString& clipName)
    {
        Project p;
        const QString media = dir->filePath(QStringLiteral("m.mov"));
        writeOpeningFile(media, "x");
        MediaItem m;
        m.url = QUrl::fromLocalFile(media);
        m.name = QStringLiteral("m");
        m.hasVideo = true;
        p.media.append(m);
        p.tracks[2].clips = {makeClip(clipName, 0, 4, m.id)};
        const QString path = dir->filePath(name);
        EXPECT_TRUE(writeOpeningFile(path, *Project::encode(p)));
        return QUrl::fromLocalFile(path);
    }

    // The open's background read has come back and been put in place.
    void settle()
    {
        BackgroundJobs::shared().waitForDone();
        scheduler.runPending();
    }

    // Every command that changes the document, undo, redo, new and save wait while `text` is up:
    // each leaves the document and the history as they were and shows that text.
    void expectCommandsWait(const QString& text)
    {
        const Project before = model->project();
        const std::size_t steps = model->undoStack().size();
        const std::pair<const char*, std::function<void()>> commands[] = {
            {"edit",
                [this] {
                    const EditResult r = model->edit(QStringLiteral("Add"), wholeDocument(),
                        [](Project& p) { p.tracks[2].clips.append(makeClip("X", 9, 1)); });
                    EXPECT_TRUE(r.refusedEdit());
                    EXPECT_EQ(r.status, model->opening().value_or(QString()));
                }},
            {"split", [this] { (void)model->splitAtPlayhead(); }},
            {"track",
                [this] {
                    (void)model->setTrackFlag(
                        model->project().tracks[2].id, EditorModel::TrackFlag::muted, true);
                }},
            {"undo", [this] { model->undo(); }},
            {"redo", [this] { model->redo(); }},
            {"new", [this] { model->newProject(); }},
            {"save", [this] { EXPECT_FALSE(model->saveAndWait(true)); }},
            {"export", [this] { model->exportProject(Exporter::Format::h264); }},
        };
        for (const auto& [name, run] : commands) {
            SCOPED_TRACE(name);
            model->setStatus(text);
            run();
            EXPECT_EQ(model->project(), before);
            EXPECT_EQ(model->undoStack().size(), steps);
            EXPECT_EQ(model->status(), text);
        }
        EXPECT_TRUE(dialogs.savePanels.empty());
        EXPECT_TRUE(dialogs.asked.empty());
    }

    HeldSession held;
    std::vector<QString> thumbSteps; // the main thread's named step when each thumbnail was asked for
};

TEST_F(Opening, TheLastSessionArrivesAfterTheWindowAndTheCommandsWaitForIt)
{
    const QString doc = dir->filePath(QStringLiteral("Trip.tavrix"));
    ASSERT_TRUE(writeOpeningFile(doc, "{}"));
    Project restored = sample();
    MediaItem m;
    m.url = QUrl::fromLocalFile(doc); // any file that is there
    m.name = QStringLiteral("m");
    restored.media.append(m);
    held.stored = SessionSink::Restored {restored, QUrl::fromLocalFile(doc), true, std::nullopt};
    makeHeld();

    // The model is there at once, with a stand-in document and the status line saying why.
    EXPECT_EQ(held.restores, 1);
    const QString opening = QStringLiteral("Opening your last session\u2026");
    EXPECT_EQ(model->status(), opening);
    EXPECT_EQ(model->opening(), opening);
    EXPECT_TRUE(model->project().media.isEmpty());
    EXPECT_EQ(model->project().tracks.size(), Project {}.tracks.size());
    expectCommandsWait(opening);
    // The stand-in is never noted: quitting now leaves the stored session as it is.
    model->noteSession();
    EXPECT_TRUE(held.notes.empty());
    model->flushSession();
    EXPECT_EQ(held.flushes, 1);

    // Files handed over meanwhile wait for the session.
    int ran = 0;
    model->whenOpened([&ran] { ++ran; });
    const QUrl other = projectFile(QStringLiteral("Other.tavrix"), QStringLiteral("O"));
    model->open(other);
    EXPECT_EQ(model->status(), opening);
    EXPECT_EQ(ran, 0);

    // The unsaved work of the restored session is offered for saving as the waiting open starts,
    // before the file is read.
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::dontSave;
    held.arrive();
    EXPECT_EQ(dialogs.asked.size(), 1u) << "the restored unsaved work was offered for saving";
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(held.held);
    EXPECT_EQ(thumbSteps, (std::vector<QString> {"restoring the last session"}));
    EXPECT_EQ(model->fileURL(), QUrl::fromLocalFile(doc));
    EXPECT_TRUE(model->dirty());
    ASSERT_EQ(held.adopted.size(), 1u);
    EXPECT_EQ(held.adopted[0].project, restored);
    // The open that waited has started: its read is on its way.
    EXPECT_EQ(model->status(), QStringLiteral("Opening Other.tavrix\u2026"));
    settle();
    EXPECT_EQ(model->status(), QStringLiteral("Opened Other.tavrix."));
    EXPECT_EQ(model->project().tracks[2].clips.at(0).name, QStringLiteral("O"));
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(thumbSteps.back(), QStringLiteral("opening a project"));
    EXPECT_FALSE(model->opening());
}

TEST_F(Opening, NoSessionToRestoreTakesTheOpeningStatusDown)
{
    makeHeld();
    EXPECT_TRUE(model->opening());
    held.arrive(); // nothing stored
    EXPECT_FALSE(model->opening());
    EXPECT_EQ(model->status(), QString());
    EXPECT_TRUE(model
                    ->edit(QStringLiteral("Add"), wholeDocument(),
                        [](Project& p) { p.tracks[2].clips.append(makeClip("X", 0, 1)); })
                    .changed);
    EXPECT_EQ(held.notes.size(), 1u);
    scheduler.advance(EditorModel::rebuildDebounce);
    EXPECT_FALSE(builder->builds.empty());
}

// The real store reads and decodes on its worker and finds missing media there; the main thread
// only puts the result in place.
TEST_F(Opening, TheSessionStoreRestoresOnItsWorker)
{
    auto storeDir = makeTempDir();
    Project p = sample();
    MediaItem here, gone;
    const QString herePath = dir->filePath(QStringLiteral("here.mov"));
    ASSERT_TRUE(writeOpeningFile(herePath, "x"));
    here.url = QUrl::fromLocalFile(herePath);
    gone.url = QUrl::fromLocalFile(dir->filePath(QStringLiteral("gone.mov")));
    p.media = {here, gone};
    {
        SessionStore<Project> store(storeDir->path(), scheduler, clock);
        store.note(p, QUrl(), true);
        store.flush();
    }
    SessionStore<Project> store(storeDir->path(), scheduler, clock);
    SessionStoreSink sink(store);
    EditorServices s;
    s.clock = &clock;
    s.scheduler = &scheduler;
    s.session = &sink;
    s.live = &live;
    s.log = &log;
    EditorModel restoring(std::move(s));
    EXPECT_EQ(restoring.status(), QStringLiteral("Opening your last session\u2026"));
    (void)store.load(); // waits for the worker, which has read and decoded by then
    EXPECT_NE(restoring.project(), p);
    scheduler.runPending();
    EXPECT_EQ(restoring.project(), p);
    EXPECT_EQ(restoring.offline(), QSet<QUuid> {gone.id});
    EXPECT_EQ(restoring.status(), QStringLiteral("Restored your last session."));
    EXPECT_FALSE(store.hasPending()) << "adopted, not written again";

    // An empty support folder has nothing to read: no opening status at all.
    auto emptyDir = makeTempDir();
    SessionStore<Project> empty(emptyDir->path(), scheduler, clock);
    SessionStoreSink emptySink(empty);
    EditorServices e;
    e.clock = &clock;
    e.scheduler = &scheduler;
    e.session = &emptySink;
    e.live = &live;
    e.log = &log;
    EditorModel fresh(std::move(e));
    EXPECT_FALSE(fresh.opening());
    EXPECT_EQ(fresh.status(), QString());
}

TEST_F(Opening, AProjectFileIsReadOffTheMainThread)
{
    make();
    const QUrl file = projectFile(QStringLiteral("Film.tavrix"), QStringLiteral("F"));
    model->setStatus(QStringLiteral("Ready."));
    model->open(file);
    const QString opening = QStringLiteral("Opening Film.tavrix\u2026");
    EXPECT_EQ(model->status(), opening);
    expectCommandsWait(opening);
    BackgroundJobs::shared().waitForDone();
    EXPECT_EQ(model->project().tracks[2].clips.size(), 0) << "put in place on the main thread only";
    scheduler.runPending();
    EXPECT_EQ(model->project().tracks[2].clips.at(0).name, QStringLiteral("F"));
    EXPECT_EQ(model->status(), QStringLiteral("Opened Film.tavrix."));
    EXPECT_EQ(thumbSteps, (std::vector<QString> {"opening a project"}));
}

TEST_F(Opening, ALaterOpenReplacesOneStillReading)
{
    make();
    const QUrl first = projectFile(QStringLiteral("First.tavrix"), QStringLiteral("1"));
    const QUrl second = projectFile(QStringLiteral("Second.tavrix"), QStringLiteral("2"));
    model->open(first);
    model->open(second);
    EXPECT_EQ(model->status(), QStringLiteral("Opening Second.tavrix\u2026"));
    settle();
    EXPECT_EQ(model->fileURL(), second);
    EXPECT_EQ(model->project().tracks[2].clips.at(0).name, QStringLiteral("2"));
    EXPECT_EQ(model->status(), QStringLiteral("Opened Second.tavrix."));
    EXPECT_EQ(model->historyVersion(), 1) << "one document put in place";
}

// A read held before its first piece of a file of several: a later open, or the model's end as
// the program quits, stops it, so that once let go it reads no further piece and its project is
// never put in place.
TEST_F(Opening, ALaterOpenOrTheEndOfTheModelStopsAReadUnderWay)
{
    Project film;
    for (int i = 0; i < 6000; ++i)
        film.tracks[2].clips.append(makeClip(QStringLiteral("Shot %1").arg(i), i, 1));
    const QByteArray text = *Project::encode(film);
    ASSERT_GT(text.size(), 3 << 20) << "a file of several pieces";
    const QString longFile = dir->filePath(QStringLiteral("Long.tavrix"));
    ASSERT_TRUE(writeOpeningFile(longFile, text));
    const QUrl second = projectFile(QStringLiteral("Second.tavrix"), QStringLiteral("2"));

    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "second open");
        make();
        HeldRead held;
        {
            const ScopedSwitch hold(
                [&] { setDocumentReadStepForTests(held.step()); }, [] { setDocumentReadStepForTests({}); });
            model->open(QUrl::fromLocalFile(longFile));
        }
        ASSERT_TRUE(held.reached());
        if (quit) {
            model.reset();
        } else {
            model->open(second);
            EXPECT_EQ(model->status(), QStringLiteral("Opening Second.tavrix\u2026"));
        }
        held.release();
        settle();
        EXPECT_EQ(held.pieces(), 1) << "the read went on after it was stopped";
        if (!quit) {
            EXPECT_EQ(model->fileURL(), second);
            EXPECT_EQ(model->project().tracks[2].clips.size(), 1);
            EXPECT_EQ(model->historyVersion(), 1) << "one document put in place";
        }
    }
}

TEST_F(Opening, AnOpenThatEndsInNothingLeavesTheDocumentAndTheStatusLine)
{
    make();
    (void)model->edit(QStringLiteral("Add"), wholeDocument(),
        [](Project& p) { p.tracks[2].clips.append(makeClip("Mine", 0, 2)); });
    const Project mine = model->project();
    // A file above the document limit is refused before it is read: sparse, it costs nothing.
    const QString huge = dir->filePath(QStringLiteral("Huge.tavrix"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(Project::fileLimit + 1));
    }
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::dontSave;
    model->open(QUrl::fromLocalFile(huge));
    settle();
    EXPECT_EQ(model->status(),
        QStringLiteral("That project couldn't be opened. \u201CHuge.tavrix\u201D: it is too large."));
    EXPECT_EQ(model->project(), mine);
    EXPECT_FALSE(model->opening());
    EXPECT_EQ(dialogs.asked.size(), 1u);

    // Cancelled when asked about the unsaved work: nothing is read, and the status line is what
    // it was.
    model->setStatus(QStringLiteral("Split 1 clip."));
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::cancel;
    model->open(projectFile(QStringLiteral("Other.tavrix"), QStringLiteral("O")));
    EXPECT_FALSE(model->opening());
    settle();
    EXPECT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(model->status(), QStringLiteral("Split 1 clip."));
    EXPECT_EQ(model->project(), mine);
    EXPECT_TRUE(model->dirty());
}

} // namespace

} // namespace tx::test
