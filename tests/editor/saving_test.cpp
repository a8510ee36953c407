// Saving off the main thread: the file holds the document as it was when Save was chosen, the
// document's name, file and dirty flag change only once it is written, a failure leaves them as
// they were and says why, and quitting or replacing the document waits for the writer.
#include "dialog_fakes.h"

#include "model/watchdog.h"
#include "platform/sys/background_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tx::test {

namespace {

QByteArray savedBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A session that records when the quit path flushed it, beside the notes.
class FlushedSession : public FakeSession {
public:
    void flush() override { notesAtFlush.push_back(notes.size()); }
    std::vector<std::size_t> notesAtFlush;
};

class Saving : public DialogFixture {
protected:
    void SetUp() override
    {
        wire();
        makeOn(flushed);
        scheduler.runPending();
        putProject(film());
    }
    void TearDown() override { model.reset(); }

    static Project film()
    {
        Project p;
        for (int i = 0; i < 40; ++i)
            p.tracks[2].clips.append(makeClip(QStringLiteral("Shot %1").arg(i), i * 2, 2));
        return p;
    }
    QString file(const QString& name) const { return dir->filePath(name); }
    QUrl fileURL(const QString& name) const { return QUrl::fromLocalFile(file(name)); }
    void addClip(const QString& name)
    {
        (void)model->edit(QStringLiteral("Add clip"), wholeDocument(),
            [&name](Project& p) { p.tracks[2].clips.append(makeClip(name, 100, 1)); });
    }
    // Every outcome handed to a save's `done`, in order.
    EditorModel::SaveDone recordOutcome()
    {
        return [this](bool written) { outcomes.push_back(written); };
    }

    FlushedSession flushed;
    std::vector<bool> outcomes;
};

TEST_F(Saving, TheFileHoldsTheDocumentAsItWasWhenSaveWasChosen)
{
    addClip(QStringLiteral("Before"));
    dialogs.saveReplies = {fileURL(QStringLiteral("Trip.tavrix"))};
    model->save(false, recordOutcome());

    // Under way: only the status line has changed.
    EXPECT_TRUE(model->saving());
    EXPECT_EQ(model->status(), QStringLiteral("Saving Trip.tavrix\u2026"));
    EXPECT_TRUE(model->dirty());
    EXPECT_FALSE(model->fileURL());
    EXPECT_EQ(model->project().name, QStringLiteral("Untitled"));
    EXPECT_TRUE(outcomes.empty());

    // An edit made while it is written is kept, and keeps the document unsaved.
    addClip(QStringLiteral("During"));
    const Project edited = model->project();
    model->finishSaving();
    EXPECT_FALSE(model->saving());
    EXPECT_EQ(outcomes, std::vector<bool> {true});
    EXPECT_EQ(model->status(), QStringLiteral("Saved Trip.tavrix."));
    EXPECT_EQ(model->fileURL(), fileURL(QStringLiteral("Trip.tavrix")));
    EXPECT_EQ(model->project().name, QStringLiteral("Trip"));
    EXPECT_TRUE(model->dirty());
    Project expected = edited;
    expected.name = QStringLiteral("Trip");
    EXPECT_EQ(model->project(), expected);
    EXPECT_TRUE(flushed.notes.back().dirty);

    const std::optional<Project> written = Project::decode(savedBytes(file(QStringLiteral("Trip.tavrix"))));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->name, QStringLiteral("Trip"));
    EXPECT_EQ(written->tracks[2].clips.last().name, QStringLiteral("Before"));

    // Saved again with nothing changed meanwhile: clean, and the posted hand-back finds nothing
    // left to do.
    model->save(false, recordOutcome());
    EXPECT_TRUE(dialogs.saveReplies.empty());
    EXPECT_EQ(dialogs.savePanels.size(), 1u);
    model->finishSaving();
    scheduler.runPending();
    EXPECT_EQ(outcomes, (std::vector<bool> {true, true}));
    EXPECT_FALSE(model->dirty());
    EXPECT_FALSE(flushed.notes.back().dirty);
    EXPECT_EQ(Project::decode(savedBytes(file(QStringLiteral("Trip.tavrix"))))->tracks[2].clips.last().name,
        QStringLiteral("During"));
}

TEST_F(Saving, TheOutcomeArrivesOnTheMainThreadThroughTheScheduler)
{
    dialogs.saveReplies = {fileURL(QStringLiteral("Posted.tavrix"))};
    model->save(false, recordOutcome());
    // The writer hands its outcome back as a posted step; running the posted steps as they arrive
    // puts it in place without anyone waiting on the main thread.
    while (model->saving() && scheduler.waitForPost(60))
        scheduler.runPending();
    EXPECT_FALSE(model->saving());
    EXPECT_EQ(outcomes, std::vector<bool> {true});
    EXPECT_FALSE(model->dirty());
    EXPECT_EQ(model->fileURL(), fileURL(QStringLiteral("Posted.tavrix")));
}

TEST_F(Saving, AFailureKeepsTheDocumentUnsavedAndSaysWhy)
{
    dialogs.saveReplies = {fileURL(QStringLiteral("Keep.tavrix"))};
    ASSERT_TRUE(model->saveAndWait(false));
    const QByteArray kept = savedBytes(file(QStringLiteral("Keep.tavrix")));
    QDir().mkpath(file(QStringLiteral("Folder.tavrix")));

    struct Case {
        const char* name;
        std::function<void(Project&)> change;
        const char* saveAs; // null: Save to the document's own file
    };
    const Case cases[] = {
        {"a number JSON cannot hold", [](Project& p) { p.tracks[2].clips[0].start = std::nan(""); }, nullptr},
        {"a folder in the way", [](Project& p) { p.tracks[2].clips[0].start = 1; }, "Folder.tavrix"},
        {"a folder that is not there", [](Project& p) { p.tracks[2].clips[0].start = 2; }, "Gone/In.tavrix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)model->edit(QStringLiteral("Move clip"), wholeDocument(), c.change);
        const Project before = model->project();
        outcomes.clear();
        if (c.saveAs)
            dialogs.saveReplies = {fileURL(QString::fromUtf8(c.saveAs))};
        model->save(c.saveAs != nullptr, recordOutcome());
        model->finishSaving();
        EXPECT_EQ(outcomes, std::vector<bool> {false});
        EXPECT_TRUE(model->status().startsWith(QStringLiteral("Couldn't save: ")));
        EXPECT_GT(model->status().size(), QStringLiteral("Couldn't save: ").size());
        EXPECT_TRUE(model->dirty());
        EXPECT_EQ(model->fileURL(), fileURL(QStringLiteral("Keep.tavrix")));
        EXPECT_EQ(model->project(), before);
        EXPECT_TRUE(flushed.notes.back().dirty);
        EXPECT_TRUE(logText().contains(QStringLiteral("Couldn't save ")));
        EXPECT_EQ(savedBytes(file(QStringLiteral("Keep.tavrix"))), kept);
    }
    EXPECT_EQ(QDir(dir->path()).entryList({QStringLiteral("*.tavrix*")}, QDir::Files | QDir::Hidden),
        QStringList {"Keep.tavrix"})
        << "no temporary file is left behind";
}

TEST_F(Saving, QuittingWritesTheFileBeforeTheSession)
{
    addClip(QStringLiteral("Last"));
    dialogs.saveReplies = {fileURL(QStringLiteral("Quit.tavrix"))};
    std::vector<QString> stepsSeen;
    model->save(false, [&stepsSeen](bool written) {
        EXPECT_TRUE(written);
        stepsSeen.push_back(QString::fromLatin1(MainActivity::current() ? MainActivity::current() : ""));
    });
    const std::size_t notesBefore = flushed.notes.size();
    model->flushSession(); // the quit path: nothing posted has run

    EXPECT_EQ(stepsSeen, std::vector<QString> {QStringLiteral("waiting for the project file to be written")});
    ASSERT_EQ(flushed.notesAtFlush.size(), 1u);
    EXPECT_GT(flushed.notesAtFlush[0], notesBefore) << "the saved state is noted before the flush";
    EXPECT_FALSE(flushed.notes.back().dirty);
    EXPECT_EQ(flushed.notes.back().fileURL, fileURL(QStringLiteral("Quit.tavrix")));
    const std::optional<Project> written = Project::decode(savedBytes(file(QStringLiteral("Quit.tavrix"))));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->tracks[2].clips.last().name, QStringLiteral("Last"));
}

TEST_F(Saving, SaveAsGoesToTheNewPlaceAndLaterSavesFollowIt)
{
    QDir().mkpath(file(QStringLiteral("Media")));
    const QString media = file(QStringLiteral("Media/a.mov"));
    QFile(media).open(QIODevice::WriteOnly);
    MediaItem m;
    m.url = QUrl::fromLocalFile(media);
    m.name = QStringLiteral("a");
    (void)model->edit(QStringLiteral("Import"), noTracks(), [&m](Project& p) { p.media.append(m); });

    dialogs.saveReplies = {fileURL(QStringLiteral("First.tavrix"))};
    ASSERT_TRUE(model->saveAndWait(false));
    const QByteArray first = savedBytes(file(QStringLiteral("First.tavrix")));

    QDir().mkpath(file(QStringLiteral("Elsewhere/Deep")));
    dialogs.saveReplies = {fileURL(QStringLiteral("Elsewhere/Deep/Second.tavrix"))};
    model->save(true, recordOutcome());
    // A plain Save chosen while the Save As is written goes to the new place, without a panel.
    addClip(QStringLiteral("Later"));
    model->save(false, recordOutcome());
    EXPECT_EQ(dialogs.savePanels.size(), 2u);
    EXPECT_EQ(dialogs.savePanels[1].nameField, QStringLiteral("First.tavrix"));
    model->finishSaving();

    EXPECT_EQ(outcomes, (std::vector<bool> {true, true}));
    EXPECT_EQ(model->fileURL(), fileURL(QStringLiteral("Elsewhere/Deep/Second.tavrix")));
    EXPECT_EQ(model->project().name, QStringLiteral("Second"));
    EXPECT_FALSE(model->dirty());
    EXPECT_EQ(savedBytes(file(QStringLiteral("First.tavrix"))), first);
    const std::optional<Project> second
        = Project::decode(savedBytes(file(QStringLiteral("Elsewhere/Deep/Second.tavrix"))));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, QStringLiteral("Second"));
    EXPECT_EQ(second->tracks[2].clips.last().name, QStringLiteral("Later"));
    ASSERT_EQ(second->media.size(), 1);
    EXPECT_EQ(second->media[0].relPath, QStringLiteral("../../Media/a.mov"));
    EXPECT_TRUE(second->media[0].bookmark);
    EXPECT_FALSE(model->project().media[0].relPath) << "the file's own fields stay in the file";
}

TEST_F(Saving, NothingStartedIsToldAtOnce)
{
    struct Case {
        const char* name;
        std::optional<QUrl> reply;
        const char* status;
    };
    const Case cases[] = {
        {"the panel cancelled", std::nullopt, ""},
        {"a place not on this computer", QUrl(QStringLiteral("https://example.com/p.tavrix")),
            "Couldn't save: only files on this computer can be written."},
    };
    addClip(QStringLiteral("Unsaved"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setStatus(QString());
        outcomes.clear();
        dialogs.saveReplies = {c.reply};
        model->save(true, recordOutcome());
        EXPECT_EQ(outcomes, std::vector<bool> {false});
        EXPECT_FALSE(model->saving());
        EXPECT_EQ(model->status(), QString::fromUtf8(c.status));
        EXPECT_TRUE(model->dirty());
        EXPECT_FALSE(model->fileURL());
    }
}

TEST_F(Saving, ReplacingTheDocumentWaitsForTheSaveUnderWay)
{
    addClip(QStringLiteral("Saved"));
    dialogs.saveReplies = {fileURL(QStringLiteral("Then.tavrix"))};
    model->save(false);
    // Written whole and clean before the new document: nothing to ask about.
    model->newProject();
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(model->fileURL());
    EXPECT_EQ(Project::decode(savedBytes(file(QStringLiteral("Then.tavrix"))))->tracks[2].clips.size(), 41);

    // An edit made after Save is still unsaved once the file is written: the user is asked.
    putProject(film());
    dialogs.saveReplies = {fileURL(QStringLiteral("Again.tavrix"))};
    model->save(false);
    addClip(QStringLiteral("After"));
    model->newProject();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(model->project().name, QStringLiteral("Again")) << "cancelled: the document stays";
    EXPECT_TRUE(model->dirty());
}

// The model goes while its file is written: the file is written whole and the late hand-back finds
// the model gone.
TEST_F(Saving, TheModelGoingWhileWritingLeavesTheFileWhole)
{
    addClip(QStringLiteral("Gone"));
    dialogs.saveReplies = {fileURL(QStringLiteral("Whole.tavrix"))};
    model->save(false, recordOutcome());
    model.reset();
    scheduler.runPending();
    EXPECT_TRUE(outcomes.empty());
    const std::optional<Project> written = Project::decode(savedBytes(file(QStringLiteral("Whole.tavrix"))));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->tracks[2].clips.last().name, QStringLiteral("Gone"));
}

// What saves of a project killed halfway left beside it goes at its next save and at its next
// open: regular files of the save's own name pattern that no writer holds. A temporary another
// writer holds (here this test, as a save of another process would), another project's and
// anything else of the pattern stay.
TEST_F(Saving, ASaveOrAnOpenRemovesWhatKilledSavesOfTheProjectLeft)
{
    dialogs.saveReplies = {fileURL(QStringLiteral("Trip.tavrix"))};
    ASSERT_TRUE(model->saveAndWait(false));
    const auto plant = [this](const QString& name) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"half\": ");
    };
    plant(QStringLiteral(".Trip.tavrix.k1.tmp"));
    plant(QStringLiteral(".Trip.tavrix.live.tmp"));
    plant(QStringLiteral(".Other.tavrix.k2.tmp"));
    QDir().mkpath(file(QStringLiteral(".Trip.tavrix.dir.tmp")));
    const int live = ::open(
        QFile::encodeName(file(QStringLiteral(".Trip.tavrix.live.tmp"))).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
    const auto left = [this] {
        QStringList names = QDir(dir->path())
                                .entryList({QStringLiteral(".*.tmp")},
                                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const QStringList others {".Other.tavrix.k2.tmp", ".Trip.tavrix.dir.tmp", ".Trip.tavrix.live.tmp"};

    addClip(QStringLiteral("Saved again"));
    ASSERT_TRUE(model->saveAndWait(false));
    EXPECT_EQ(left(), others);

    plant(QStringLiteral(".Trip.tavrix.k3.tmp"));
    model->open(fileURL(QStringLiteral("Trip.tavrix")));
    BackgroundJobs::shared().waitForDone();
    scheduler.runPending();
    EXPECT_EQ(model->status(), QStringLiteral("Opened Trip.tavrix."));
    EXPECT_EQ(left(), others);
    ::close(live);
}

// A project whose text without whitespace runs to several megabytes is written without it (the
// indented text would be more than twice as large); a smaller one is indented. Both read back.
TEST_F(Saving, ALargeProjectIsWrittenWithoutIndentation)
{
    Project large;
    for (int i = 0; i < 20000; ++i)
        large.tracks[2].clips.append(makeClip(QStringLiteral("Shot %1").arg(i), i, 1));
    ASSERT_GT(Project::encode(large, JsonStyle::sortedCompact)->size(), 4 << 20);
    struct Case {
        const char* name;
        Project project;
        bool indented;
    };
    const Case cases[] = {{"Small.tavrix", film(), true}, {"Large.tavrix", large, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putProject(c.project);
        dialogs.saveReplies = {fileURL(QString::fromUtf8(c.name))};
        ASSERT_TRUE(model->saveAndWait(true));
        const QByteArray text = savedBytes(file(QString::fromUtf8(c.name)));
        const JsonStyle style = c.indented ? JsonStyle::sortedPretty : JsonStyle::sortedCompact;
        EXPECT_EQ(text, *Project::encode(model->project(), style));
        EXPECT_EQ(text.contains("\n  "), c.indented);
        const std::optional<Project> read = Project::decode(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, model->project());
    }
}

} // namespace

} // namespace tx::test
