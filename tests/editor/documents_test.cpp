/*
 * Checks the life of a project document: saving, opening, starting afresh, finding media again and
 * queuing exports. The plain tests call helpers directly, while those on the Documents fixture
 * drive an EditorModel through fake dialogs: a reply is queued before the call, and the recorded
 * panels, questions and alerts are read after it. A save dialog with no reply queued counts as
 * cancelled. Opening a file ends on a background job, so settle() must run before the model is
 * checked; saveAndWait() and newProject() are checked at once. Project and media files are real
 * ones in a temporary folder.
 */
#include "dialog_fakes.h"

#include "editor/media_bookmark.h"
#include "platform/sys/background_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <sys/stat.h>

namespace tx::test {

namespace {

// The alert body is compared whole, and it is the same text for one missing file or several; the
// count appears in the title alone. Adjacent literals join with nothing between them, so the space
// that ends a piece is part of the text.
const char* const offlineMessage = "They were moved, renamed, or are on a drive that isn't plugged in. Those "
                                   "clips show as OFFLINE in red. "
                                   "Right-click one in the Media bin and choose Relink\u2026 to point Tavrix "
                                   "at the file. It then finds the "
                                   "others in the same folder.";

// Creates missing parent folders first, because QFile::open does not, and replaces what an
// existing file held. A short write counts as failure. The file is closed when f goes out of
// scope, so a caller can read it back or hand it to the model straight away.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be opened and one with no bytes both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Describes a file without touching the disk, so the path may name something missing, a folder or
// a device; the offline tests depend on that. No bookmark or relative path is set here, which
// leaves the URL as the one way to the file.
MediaItem mediaAt(const QString& path, const QString& name)
{
    MediaItem m;
    m.url = QUrl::fromLocalFile(path);
    m.name = name;
    m.duration = 4;
    m.hasVideo = true;
    return m;
}

// Adds to the dialog fixture a folder layout with real media, records of the thumbnail and
// waveform requests, and the steps that most document tests share.
class Documents : public DialogFixture {
protected:
    // The hooks replace thumbnail and waveform making with a note of the item's id, so a test can
    // check which items were asked for and in what order. They are set before the test body
    // creates its model.
    void SetUp() override
    {
        hooks.generateThumbs = [this](EditorModel&, const MediaItem& m) { thumbs.push_back(m.id); };
        hooks.generateWave = [this](EditorModel&, const MediaItem& m) { waves.push_back(m.id); };
        root = dir->path();
    }

    // Two clips on "Video 1" playing media files in <root>/Shoot/Media; the project goes to
    // <root>/Shoot/Edit.
    Project filmWithMedia()
    {
        Project p;
        // Saving is given a folder that already exists. Shoot/Media needs no such line, since
        // writeFile() makes it.
        QDir().mkpath(root + "/Shoot/Edit");
        for (const char* name : {"a.mov", "b.wav"}) {
            const QString path = root + "/Shoot/Media/" + name;
            EXPECT_TRUE(writeFile(path, "x"));
            p.media.append(mediaAt(path, name));
        }
        // mediaAt() marks both items as video; turning the second into sound alone gives the tests
        // one item that needs a waveform and one that doesn't.
        p.media[1].hasVideo = false;
        p.media[1].hasAudio = true;
        // One clip goes on track 2 and one on track 3, each running 0..4 s and so covering the
        // full 4 s of its media. Later tests count on track 2 holding exactly one clip at the
        // start.
        p.tracks[2].clips = {makeClip("A", 0, 4, p.media[0].id)};
        p.tracks[3].clips = {makeClip("B", 0, 4, p.media[1].id)};
        return p;
    }

    QUrl editFile(const QString& name) const { return QUrl::fromLocalFile(root + "/Shoot/Edit/" + name); }

    // An open's reading job has finished and its result is in place.
    void settle()
    {
        // The order matters: the job has to end before the scheduler runs, or its result may not
        // be waiting there yet and the model would still show the old document.
        BackgroundJobs::shared().waitForDone();
        scheduler.runPending();
    }

    // A state worth protecting: one undo step and a selection.
    void makeAnEdit()
    {
        (void)model->edit(QStringLiteral("Add clip"), wholeDocument(),
            [](Project& p) { p.tracks[2].clips.append(makeClip("New", 20, 1)); });
        // The edit appended its clip, so last() is the new one. It lies at 20..21 s, clear of the
        // film's clip at 0..4 s. The project needs at least three tracks, which a new one has as
        // well.
        model->setSelection(Selection::clip(model->project().tracks[2].clips.last().id));
    }

    QString root;
    // Ids pile up for the whole test and are not reset between opens, so comparing the full list
    // also shows that no earlier step asked for a thumbnail.
    std::vector<QUuid> thumbs;
    std::vector<QUuid> waves;
};

// The result climbs from the folder to the deepest shared one, then goes down to the file. From
// /Users/ann/Projects/2024/May to /Users/ann/Movies/a.mov the shared part is /Users/ann, three
// folders up, hence "../../../Movies/a.mov". Paths that share nothing but the root give no value
// instead of a chain of "..".
TEST(RelativePath, CountsSharedFoldersBelowTheRoot)
{
    struct Case {
        const char* file;
        const char* folder;
        // No value and an empty string are different answers: nullopt means no relative path
        // exists, while "" means the file and the folder are the same path.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"/Users/a/Films/Clips/x.mov", "/Users/a/Films/Edit", "../Clips/x.mov"},
        {"/Users/ann/Projects/Media/a.mov", "/Users/ann/Projects", "Media/a.mov"},
        {"/Users/ann/Movies/a.mov", "/Users/ann/Projects/2024/May", "../../../Movies/a.mov"},
        {"/Users/ann/Projects/a.mov", "/Users/ann/Projects", "a.mov"},
        {"/Volumes/Disk/a.mov", "/Users/ann/Projects", std::nullopt},
        {"/Users/ann/Projects", "/Users/ann/Projects", ""},
        {"/Users/ann/x/../Movies/./a.mov", "/Users/ann/Projects/", "../Movies/a.mov"},
        {"/users/ann/a.mov", "/Users/ann", std::nullopt}, // case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(EditorModel::relativePath(QUrl::fromLocalFile(c.file), QUrl::fromLocalFile(c.folder)),
            c.expected);
    }
}

// Pins the text of each format and the way back from text to format. For the two folder formats
// ext() is not a file extension but the word that ends the folder's name, as in "Untitled Stems".
TEST(ExportFormats, RawValuesExtensionsAndFolders)
{
    struct Case {
        Exporter::Format format;
        const char* raw;
        const char* ext;
        bool folder;
    };
    const Case cases[] = {
        {Exporter::Format::h264, "H.264 (MP4)", "mp4", false},
        {Exporter::Format::hevc, "HEVC / H.265", "mov", false},
        {Exporter::Format::prores, "Apple ProRes 422", "mov", false},
        {Exporter::Format::prores4444, "Apple ProRes 4444 Master", "mov", false},
        {Exporter::Format::stems, "Audio Stems, One File per Track", "Stems", true},
        {Exporter::Format::pngSequence, "PNG Image Sequence", "Frames", true},
    };
    // Must stop the test on failure, since the loop below indexes both lists up to 5.
    ASSERT_EQ(Exporter::allCases().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(Exporter::allCases()[i], c.format);
        EXPECT_EQ(Exporter::rawValue(c.format), c.raw);
        EXPECT_EQ(Exporter::ext(c.format), c.ext);
        EXPECT_EQ(Exporter::isFolder(c.format), c.folder);
        EXPECT_EQ(Exporter::formatFromRaw(c.raw), c.format);
    }
    // The lookup is exact: a difference in case is enough to find no format.
    EXPECT_FALSE(Exporter::formatFromRaw("apple prores 422"));
    EXPECT_FALSE(Exporter::formatFromRaw(""));
}

TEST(ExportJobState, FailuresCompareByMessage)
{
    using S = ExportJob::State;
    EXPECT_EQ(S::failed("disk full"), S::failed("disk full"));
    EXPECT_NE(S::failed("disk full"), S::failed("cancelled"));
    // The kind of state counts as well as the message, so a failure with an empty message still
    // differs from a state that carries none.
    EXPECT_NE(S::failed(""), S::queued());
    EXPECT_EQ(S::done(), S::done());
    EXPECT_NE(S::running(), S::cancelled());
}

// Both directions are checked against the disk: make() gives nothing for a missing file, a folder
// or a web address, and resolve() gives nothing unless the path inside is absolute and leads to a
// regular file now.
TEST(MediaBookmarks, ResolveOnlyToRegularFiles)
{
    auto dir = makeTempDir();
    const QString file = dir->path() + "/clip.mov";
    ASSERT_TRUE(writeFile(file, "x"));

    const std::optional<QByteArray> mark = MediaBookmark::make(QUrl::fromLocalFile(file));
    ASSERT_TRUE(mark);
    EXPECT_EQ(MediaBookmark::resolve(*mark), QUrl::fromLocalFile(file));

    EXPECT_FALSE(MediaBookmark::make(QUrl::fromLocalFile(dir->path() + "/missing.mov")));
    EXPECT_FALSE(MediaBookmark::make(QUrl::fromLocalFile(dir->path())));
    EXPECT_FALSE(MediaBookmark::make(QUrl("https://example.com/clip.mov")));

    // Four ways for stored bytes to be of no use: they aren't JSON, the path is relative, it names
    // a device, or it names a folder. Each gives no URL.
    EXPECT_FALSE(MediaBookmark::resolve("book\0mark"));
    EXPECT_FALSE(MediaBookmark::resolve(R"({"path":"relative/clip.mov"})"));
    EXPECT_FALSE(MediaBookmark::resolve(R"({"path":"/dev/null"})"));
    EXPECT_FALSE(MediaBookmark::resolve(QByteArray(R"({"path":")") + dir->path().toUtf8() + "\"}"));
    // The same bytes resolved a moment ago. With the file gone they no longer do, so the answer
    // comes from the disk at the time of the call and not from the bookmark alone.
    QFile::remove(file);
    EXPECT_FALSE(MediaBookmark::resolve(*mark));
}

// A bookmark's bytes are those Qt's JSON writer gave the first projects: the keys in byte order,
// compact, the identity as decimal text.
TEST(MediaBookmarks, KeepTheirBytes)
{
    auto dir = makeTempDir();
    // The accented letter and the quotes make the path go through UTF-8 and JSON escaping, where a
    // hand-made writer could differ from Qt's.
    const QString file = dir->path() + "/caf\u00e9 \"quoted\" clip.mov";
    ASSERT_TRUE(writeFile(file, "12345"));
    // The expected identity is read straight from the system, independently of MediaBookmark.
    // encodeName() turns the name into the bytes the file system uses.
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);

    // QJsonObject keeps its keys sorted, so the order of these assignments has no effect: the text
    // runs device, inode, mtime, path, size. Written as text, a 64-bit number survives readers
    // that hold JSON numbers as doubles, which are exact only up to 2^53.
    QJsonObject o;
    o[QStringLiteral("path")] = QFileInfo(file).absoluteFilePath();
    o[QStringLiteral("device")] = QString::number(quint64(st.st_dev));
    o[QStringLiteral("inode")] = QString::number(quint64(st.st_ino));
    o[QStringLiteral("size")] = QString::number(qint64(st.st_size));
    o[QStringLiteral("mtime")] = QString::number(qint64(st.st_mtime));
    const std::optional<QByteArray> mark = MediaBookmark::make(QUrl::fromLocalFile(file));
    ASSERT_TRUE(mark);
    EXPECT_EQ(*mark, QJsonDocument(o).toJson(QJsonDocument::Compact));
    EXPECT_EQ(MediaBookmark::resolve(*mark), QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

TEST_F(Documents, FirstSaveAsksWithTheProjectNameThenWritesInPlace)
{
    start(filmWithMedia());
    makeAnEdit();
    // Saving renames the project from "Untitled" to "My Film", yet that must not become an undo
    // step; the count is taken here to compare afterwards.
    const auto steps = model->undoStack().size();
    const auto notes = session.notes.size();
    // A single reply is queued and the first save uses it up. Had the second save asked again, it
    // would have been cancelled and returned false.
    dialogs.saveReplies = {editFile("My Film.tavrix")};

    EXPECT_TRUE(model->saveAndWait(false));
    ASSERT_EQ(dialogs.savePanels.size(), 1u);
    EXPECT_EQ(dialogs.savePanels[0].nameField, "Untitled.tavrix");
    EXPECT_EQ(dialogs.savePanels[0].allowed.extensions, QStringList {"tavrix"});
    EXPECT_EQ(model->project().name, "My Film");
    EXPECT_EQ(model->fileURL(), editFile("My Film.tavrix"));
    EXPECT_FALSE(model->dirty());
    EXPECT_EQ(model->status(), "Saved My Film.tavrix.");
    EXPECT_EQ(model->undoStack().size(), steps);
    // The session is told about the save, and its latest note must say the document is clean.
    EXPECT_GT(session.notes.size(), notes);
    EXPECT_FALSE(session.notes.back().dirty);
    // Bookmarks and relative paths exist only in the file.
    EXPECT_FALSE(model->project().media[0].relPath);
    // Reads the file itself, because the model holds neither field. From Shoot/Edit the way to the
    // media is one folder up and into Media, hence "../Media/a.mov".
    const std::optional<Project> written = Project::decode(readFile(root + "/Shoot/Edit/My Film.tavrix"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->media[0].relPath, "../Media/a.mov");
    EXPECT_TRUE(written->media[0].bookmark);

    makeAnEdit();
    EXPECT_TRUE(model->saveAndWait(false));
    EXPECT_EQ(dialogs.savePanels.size(), 1u); // no panel the second time
    EXPECT_FALSE(model->dirty());
    // Three clips: the film's own and one from each makeAnEdit(). The count shows that the second
    // save wrote the newer state over the first.
    EXPECT_EQ(Project::decode(readFile(root + "/Shoot/Edit/My Film.tavrix"))->tracks[2].clips.size(), 3);
}

TEST_F(Documents, CancelledSaveAsChangesNothing)
{
    start(filmWithMedia());
    dialogs.saveReplies = {editFile("One.tavrix")};
    model->saveAndWait(false);
    makeAnEdit();
    // Taken after the edit, so the comparison below covers the unsaved work as well as the saved
    // part.
    const Project before = model->project();

    EXPECT_FALSE(model->saveAndWait(true)); // no reply queued: cancelled
    EXPECT_EQ(dialogs.savePanels.size(), 2u);
    // Once a file exists the panel proposes that file's name, where the first save proposed
    // "Untitled.tavrix".
    EXPECT_EQ(dialogs.savePanels[1].nameField, "One.tavrix");
    EXPECT_EQ(model->fileURL(), editFile("One.tavrix"));
    EXPECT_TRUE(model->dirty());
    EXPECT_EQ(model->project(), before);
}

TEST_F(Documents, FailedSaveKeepsTheFileAndTheModel)
{
    start(filmWithMedia());
    dialogs.saveReplies = {editFile("Keep.tavrix")};
    model->saveAndWait(false);
    const QByteArray onDisk = readFile(editFile("Keep.tavrix").toLocalFile());

    // A number that JSON cannot hold makes the encoding fail.
    (void)model->edit(QStringLiteral("Move clip"), wholeDocument(),
        [](Project& p) { p.tracks[2].clips[0].start = std::nan(""); });
    EXPECT_FALSE(model->saveAndWait(false));
    EXPECT_TRUE(model->status().startsWith("Couldn't save: "));
    EXPECT_EQ(readFile(editFile("Keep.tavrix").toLocalFile()), onDisk);
    EXPECT_TRUE(model->dirty());
    EXPECT_EQ(model->fileURL(), editFile("Keep.tavrix"));

    // A destination that is a folder cannot be written.
    QDir().mkpath(root + "/Shoot/Edit/Folder.tavrix");
    (void)model->edit(
        QStringLiteral("Move clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[0].start = 1; });
    // The edit just above replaced the NaN start with 1, so the project can be encoded again and
    // the destination is the one cause of failure left.
    dialogs.saveReplies = {editFile("Folder.tavrix")};
    EXPECT_FALSE(model->saveAndWait(true));
    EXPECT_TRUE(model->status().startsWith("Couldn't save: "));
    // The status must go on past the prefix, that is, give a reason.
    EXPECT_GT(model->status().size(), QString("Couldn't save: ").size());
    EXPECT_EQ(model->fileURL(), editFile("Keep.tavrix"));
    // Name and file URL change only when the write succeeds; here both stay with Keep.tavrix
    // although the panel returned Folder.tavrix.
    EXPECT_EQ(model->project().name, "Keep");
}

// A long project is written in pieces as it is encoded: a bad value found after several pieces
// have gone to the file still leaves the old file whole, and the status names the value as a
// whole-text encoding does; what it writes is the encoder's own text.
TEST_F(Documents, LongProjectSavesAsTheEncodersTextAndFailsLateWithoutHarm)
{
    Project film = filmWithMedia();
    // The added clips are one second long and start at 4, 5, 6 and so on, right after the film's
    // clip at 0..4 s, so none overlap. With that first clip the track holds 4001.
    for (int i = 0; i < 4000; ++i)
        film.tracks[2].clips.append(makeClip(QStringLiteral("Shot %1").arg(i), 4 + i, 1, film.media[0].id));
    start(film);
    dialogs.saveReplies = {editFile("Long.tavrix")};
    ASSERT_TRUE(model->saveAndWait(false));
    const QByteArray onDisk = readFile(editFile("Long.tavrix").toLocalFile());
    // 2 << 20 is 2,097,152 bytes. The check stops the test if the project ever becomes too short
    // to be written in more than one piece.
    ASSERT_GT(onDisk.size(), 2 << 20); // several pieces
    const std::optional<Project> reread = Project::decode(onDisk);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->tracks[2].clips.size(), 4001);
    // Encoding the reread project in one go must give the file's exact bytes. A failed encoding
    // turns into an empty array, which cannot equal a file of over two million bytes.
    EXPECT_EQ(Project::encode(*reread).value_or(QByteArray()), onDisk);

    (void)model->edit(QStringLiteral("Move clip"), wholeDocument(),
        [](Project& p) { p.tracks[2].clips.last().start = std::nan(""); });
    QString encoderProblem;
    // The bad value sits in the last of 4001 clips, so a great deal is encoded before it is met.
    // Encoding the same project directly supplies the reason that the status line must repeat word
    // for word.
    ASSERT_FALSE(Project::encode(model->project(), JsonStyle::sortedPretty, &encoderProblem));
    EXPECT_FALSE(model->saveAndWait(false));
    EXPECT_EQ(model->status(), QStringLiteral("Couldn't save: ") + encoderProblem);
    EXPECT_EQ(readFile(editFile("Long.tavrix").toLocalFile()), onDisk);
    // The failed save leaves no second file listed beside the project, such as a half-written one.
    EXPECT_EQ(QDir(root + "/Shoot/Edit").entryList(QDir::Files), QStringList {"Long.tavrix"});
    EXPECT_TRUE(model->dirty());
}

TEST_F(Documents, SavedProjectReopensEqual)
{
    const Project film = filmWithMedia();
    start(film);
    dialogs.saveReplies = {editFile("My Film.tavrix")};
    model->saveAndWait(false);
    // Taken after the save, which has set the name to "My Film"; the film as built still had its
    // first name.
    const Project saved = model->project();
    model->newProject();
    makeAnEdit();
    // The new project was edited to give it an undo step and a selection that opening has to
    // clear. Marking it clean keeps open() from asking about unsaved changes.
    model->setDirty(false);

    dialogs.openReplies = {editFile("My Film.tavrix")};
    model->open();
    settle(); // the file is read and decoded on a background job
    ASSERT_EQ(dialogs.openPanels.size(), 1u);
    EXPECT_EQ(dialogs.openPanels[0].allowed.mimeTypes, QStringList {"application/json"});
    EXPECT_EQ(dialogs.openPanels[0].allowed.extensions, QStringList {"tavrix"});

    // The reopened media carry the bookmark and relative path read from the file, which the model
    // saved from did not hold, so they are left out of the comparison.
    EXPECT_EQ(withoutFileFields(model->project()), saved);
    EXPECT_EQ(model->project().name, "My Film");
    EXPECT_EQ(model->fileURL(), editFile("My Film.tavrix"));
    EXPECT_FALSE(model->dirty());
    EXPECT_FALSE(model->canUndo());
    EXPECT_FALSE(model->canRedo());
    EXPECT_TRUE(model->selection().isNone());
    EXPECT_TRUE(model->offline().isEmpty());
    EXPECT_EQ(model->playhead(), 0);
    EXPECT_EQ(model->status(), "Opened My Film.tavrix.");
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(session.notes.back().project, model->project());
    // Thumbnails for every item, a waveform for the one with sound.
    EXPECT_EQ(thumbs, (std::vector<QUuid> {film.media[0].id, film.media[1].id}));
    EXPECT_EQ(waves, (std::vector<QUuid> {film.media[1].id}));
}

TEST_F(Documents, ProjectMovedWithItsMediaFindsThemByRelativePath)
{
    start(filmWithMedia());
    dialogs.saveReplies = {editFile("My Film.tavrix")};
    model->saveAndWait(false);
    // Renaming the common parent moves project and media together. The saved absolute paths now
    // lead nowhere, but "../Media/a.mov" counted from Moved/Edit still reaches Moved/Media/a.mov.
    ASSERT_TRUE(QDir().rename(root + "/Shoot", root + "/Moved"));

    model->open(QUrl::fromLocalFile(root + "/Moved/Edit/My Film.tavrix"));
    settle();
    EXPECT_TRUE(model->offline().isEmpty());
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(model->project().media[0].url, QUrl::fromLocalFile(root + "/Moved/Media/a.mov"));
    EXPECT_EQ(model->project().media[1].url, QUrl::fromLocalFile(root + "/Moved/Media/b.wav"));
}

TEST_F(Documents, MissingMediaAreOfflineWithOneAlert)
{
    struct Case {
        int missing;
        const char* title;
    };
    // One and three out of four cover both the singular and the plural title, and at least one
    // item stays online in each case.
    for (const Case c : {Case {1, "1 media file is offline"}, Case {3, "3 media files are offline"}}) {
        SCOPED_TRACE(c.title);
        Project p;
        for (int i = 0; i < 4; ++i) {
            const QString path = root + QString("/Case%1/m%2.mov").arg(c.missing).arg(i);
            writeFile(path, "x");
            p.media.append(mediaAt(path, QString("m%1").arg(i)));
        }
        const QUrl file = QUrl::fromLocalFile(root + QString("/Case%1/p.tavrix").arg(c.missing));
        // Encoded directly and not saved through the model, so the file holds plain URLs with no
        // bookmark or relative path that might lead to the media another way.
        writeFile(file.toLocalFile(), *Project::encode(p));
        for (int i = 0; i < c.missing; ++i)
            QFile::remove(p.media[i].url.toLocalFile());

        // Alerts from the previous case would spoil the count of one below.
        dialogs.alerts.clear();
        wire();
        make();
        model->open(file);
        settle();
        QSet<QUuid> expected;
        for (int i = 0; i < c.missing; ++i)
            expected.insert(p.media[i].id);
        EXPECT_EQ(model->offline(), expected);
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts[0].first, c.title);
        EXPECT_EQ(dialogs.alerts[0].second, offlineMessage);
        EXPECT_TRUE(logText().contains(c.title));
        EXPECT_EQ(model->status(), "Opened p.tavrix.");
    }
}

// Each of the four items fails in its own way: a web address, a device, a folder, and a missing
// file whose bookmark leads to a device. All four must count as offline.
TEST_F(Documents, OnlyLocalRegularFilesCountAsMedia)
{
    Project p;
    const QString real = root + "/real.mov";
    writeFile(real, "x");
    p.media.append(mediaAt(real, "web"));
    // A local file with the same name exists, so the item is offline because of its address and
    // not for want of a file.
    p.media[0].url = QUrl("https://example.com/real.mov");
    p.media.append(mediaAt("/dev/null", "device"));
    p.media.append(mediaAt(root, "folder"));
    p.media.append(mediaAt(root + "/gone.mov", "bad bookmark"));
    p.media[3].bookmark = QByteArray(R"({"path":"/dev/null"})");
    const QString file = root + "/p.tavrix";
    writeFile(file, *Project::encode(p));

    start(Project {});
    model->open(QUrl::fromLocalFile(file));
    settle();
    EXPECT_EQ(model->offline().size(), 4);
    EXPECT_EQ(dialogs.alerts.at(0).first, "4 media files are offline");
}

// A file that cannot be opened changes nothing but the status line, which names the file and
// why. What can be told without reading (not on this computer, not there, not a regular file) is
// told at once; a file that is read is read only once the unsaved work was offered for saving.
TEST_F(Documents, DamagedFileOnlySetsTheStatus)
{
    // The reported column 2 follows from this text: "n" could begin the JSON word null, so "o" is
    // the first byte that cannot be right.
    writeFile(root + "/garbage.tavrix", "not a project {");
    Project missingField;
    QByteArray bytes = *Project::encode(missingField);
    // The new key is as long as the old one and the JSON stays well formed, so the failure comes
    // from the missing field and not from the syntax.
    bytes.replace("\"settings\"", "\"settingz\"");
    writeFile(root + "/field.tavrix", bytes);
    const QByteArray whole = *Project::encode(filmWithMedia());
    writeFile(root + "/cut.tavrix", whole.left(whole.size() / 2));

    start(filmWithMedia());
    dialogs.saveReplies = {editFile("Mine.tavrix")};
    model->saveAndWait(false);
    makeAnEdit();
    const Project before = model->project();
    const auto steps = model->undoStack().size();
    const int version = model->historyVersion();
    // Don't Save lets the open go ahead to the reading. The unsaved work must survive all the
    // same, because the file turns out to be unreadable.
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::dontSave;

    const struct {
        QUrl url;
        QString reason; // what the status line says after the file's name
        bool asked; // the unsaved work was offered for saving first
    } cases[] = {
        {QUrl::fromLocalFile(root + "/garbage.tavrix"), "it is damaged at line 1, column 2.", true},
        {QUrl::fromLocalFile(root + "/field.tavrix"),
            "it isn't a whole project (settings: required value is missing).", true},
        {QUrl::fromLocalFile(root + "/cut.tavrix"), "it ends part-way through (line ", true},
        {QUrl::fromLocalFile(root + "/absent.tavrix"), "there is no file there.", false},
        {QUrl::fromLocalFile(root), "it isn't a regular file.", false},
        {QUrl("https://example.com/p.tavrix"), "only files on this computer can be opened.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        // Clearing the line first makes sure that the message checked below comes from this open
        // and not from the case before.
        model->setStatus("");
        const auto asked = dialogs.asked.size();
        model->open(c.url);
        settle();
        const QString name = QFileInfo(c.url.path()).fileName();
        // Compared by its beginning, since the place where the cut file ends depends on the length
        // of the encoded project; the closing full stop is checked separately.
        EXPECT_TRUE(model->status().startsWith(QStringLiteral("That project couldn't be opened. \u201C")
            + name + QStringLiteral("\u201D: ") + c.reason))
            << model->status().toStdString();
        EXPECT_TRUE(model->status().endsWith(u'.'));
        EXPECT_EQ(dialogs.asked.size(), asked + (c.asked ? 1 : 0));
        EXPECT_TRUE(logText().contains(name));
        EXPECT_EQ(model->project(), before);
        EXPECT_EQ(model->undoStack().size(), steps);
        EXPECT_EQ(model->historyVersion(), version);
        EXPECT_EQ(model->fileURL(), editFile("Mine.tavrix"));
        EXPECT_TRUE(model->dirty());
    }
}

// A NUL byte in a project file is damage at its place, not the file's end: the status line says
// where, as for any other damage. An empty file, or one of white space only, says it is empty.
TEST_F(Documents, NulBytesAreDamageAndABlankFileIsEmpty)
{
    const QByteArray whole = *Project::encode(filmWithMedia());
    // The searched text is 9 bytes long, so 9 further on is the first character of the name and 10
    // is the second.
    const qsizetype middle = whole.indexOf("\"name\": \"") + 10; // inside a string, some lines down
    // Lines count from 1, hence the newlines before the byte plus one.
    const qsizetype line = std::count(whole.begin(), whole.begin() + middle, '\n') + 1;
    // The distance from the preceding newline, which makes the first byte of a line column 1.
    const qsizetype column = middle - whole.lastIndexOf('\n', middle - 1);
    const qsizetype lastLine = whole.count('\n') + 1;
    // The added NUL takes index whole.size(), so its column is the distance from the last newline.
    // The formula also holds if the text ends with a newline: the NUL is then column 1 of the
    // following line.
    const qsizetype afterEnd = whole.size() - whole.lastIndexOf('\n');
    const struct {
        const char* file;
        QByteArray text;
        QString reason; // what the status line says after the file's name
    } cases[] = {
        {"start.tavrix", QByteArray(1, '\0') + whole, "it is damaged at line 1, column 1."},
        {"middle.tavrix", QByteArray(whole).replace(middle, 1, QByteArray(1, '\0')),
            QStringLiteral("it is damaged at line %1, column %2.").arg(line).arg(column)},
        {"tail.tavrix", whole + QByteArray(1, '\0'),
            QStringLiteral("it is damaged at line %1, column %2.").arg(lastLine).arg(afterEnd)},
        {"zeros.tavrix", QByteArray(4096, '\0'), "it is damaged at line 1, column 1."},
        {"empty.tavrix", QByteArray(), "it is empty."},
        {"blank.tavrix", QByteArray("\n  \t\r\n\n"), "it is empty."},
    };
    ASSERT_GT(line, 1);
    start(filmWithMedia());
    makeAnEdit();
    const Project before = model->project();
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::dontSave;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeFile(root + "/" + c.file, c.text));
        model->open(QUrl::fromLocalFile(root + "/" + c.file));
        settle();
        EXPECT_EQ(model->status().toStdString(),
            (QStringLiteral("That project couldn't be opened. \u201C%1\u201D: ").arg(c.file) + c.reason)
                .toStdString());
        EXPECT_EQ(model->project(), before);
        EXPECT_TRUE(model->dirty());
    }
}

TEST_F(Documents, NewProjectStartsClean)
{
    start(filmWithMedia());
    makeAnEdit();
    model->setDirty(false);
    // An offline id and a playhead at 3 s are put in place so that the checks below see them being
    // reset, not just unset from the start.
    model->setOffline({QUuid::createUuid()});
    model->seek(3, SeekMode::exact);
    const int version = model->historyVersion();

    model->newProject();
    Project fresh = model->project();
    EXPECT_EQ(fresh.name, "Untitled");
    EXPECT_EQ(fresh.tracks.size(), 5);
    EXPECT_TRUE(fresh.media.isEmpty());
    EXPECT_FALSE(model->canUndo());
    // Clearing the history counts as a single change of version, even though it drops the undo
    // steps.
    EXPECT_EQ(model->historyVersion(), version + 1);
    EXPECT_TRUE(model->offline().isEmpty());
    EXPECT_FALSE(model->fileURL());
    EXPECT_FALSE(model->dirty());
    EXPECT_TRUE(model->selection().isNone());
    EXPECT_EQ(model->playhead(), 0);
    EXPECT_EQ(session.notes.back().project, fresh);
}

TEST_F(Documents, UnsavedChangesAreOfferedForSavingFirst)
{
    start(filmWithMedia());
    makeAnEdit();
    ASSERT_TRUE(model->dirty());
    const Project edited = model->project();

    // Cancel keeps everything.
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::cancel;
    model->newProject();
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(model->project(), edited);
    EXPECT_TRUE(model->canUndo());

    // Save, but the save panel is cancelled: still nothing lost.
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::save;
    // No save reply is queued, so choosing Save leads to a cancelled panel, and that must stop the
    // new project just as Cancel did.
    model->newProject();
    EXPECT_EQ(model->project(), edited);

    // Save into a file, then the new project replaces it.
    dialogs.saveReplies = {editFile("Kept.tavrix")};
    model->newProject();
    EXPECT_TRUE(QFileInfo::exists(editFile("Kept.tavrix").toLocalFile()));
    EXPECT_EQ(model->project().name, "Untitled");
    EXPECT_FALSE(model->canUndo());

    // Opening asks too; Don't Save goes ahead.
    makeAnEdit();
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::dontSave;
    // Counted anew because the earlier questions are in the list too; one more is expected for
    // this open.
    const auto asked = dialogs.asked.size();
    model->open(editFile("Kept.tavrix"));
    settle();
    EXPECT_EQ(dialogs.asked.size(), asked + 1);
    EXPECT_EQ(model->project().name, "Kept");
    EXPECT_EQ(model->fileURL(), editFile("Kept.tavrix"));

    // A clean document is replaced without a question.
    model->newProject();
    EXPECT_EQ(dialogs.asked.size(), asked + 1);
}

TEST_F(Documents, ExportQueuesACopyWithTheProposedName)
{
    start(filmWithMedia());
    struct Case {
        Exporter::Format format;
        const char* name;
        QStringList mime;
        const char* message;
    };
    const Case cases[] = {
        {Exporter::Format::stems, "Untitled Stems", {},
            "Tavrix makes a new folder here with one audio file per track."},
        {Exporter::Format::pngSequence, "Untitled Frames", {},
            "Tavrix makes a new folder here with one PNG picture per frame."},
        {Exporter::Format::h264, "Untitled.mp4", {"video/mp4"}, ""},
        {Exporter::Format::hevc, "Untitled.mov", {"video/quicktime"}, ""},
        {Exporter::Format::prores4444, "Untitled.mov", {"video/quicktime"}, ""},
    };
    for (const Case& c : cases) {
        // With no reply queued the panel is recorded and then cancelled, which is enough to read
        // what it proposed.
        model->exportProject(c.format); // cancelled
        EXPECT_EQ(dialogs.savePanels.back().nameField, c.name);
        EXPECT_EQ(dialogs.savePanels.back().allowed.mimeTypes, c.mime);
        EXPECT_EQ(dialogs.savePanels.back().message, c.message);
    }
    EXPECT_TRUE(exports.list.isEmpty());
    EXPECT_EQ(model->status(), "");

    dialogs.saveReplies = {QUrl::fromLocalFile(root + "/out/Film.mp4")};
    model->exportProject(Exporter::Format::h264);
    ASSERT_EQ(exports.list.size(), 1);
    // A reference into the list: the second export below adds to that list and may move its
    // elements, so the later checks index it again.
    const ExportJob& job = exports.list[0];
    EXPECT_EQ(job.name, "Film.mp4");
    EXPECT_EQ(job.url, QUrl::fromLocalFile(root + "/out/Film.mp4"));
    EXPECT_EQ(job.format, Exporter::Format::h264);
    EXPECT_EQ(job.project, model->project());
    EXPECT_EQ(job.progress, 0);
    EXPECT_FALSE(job.started);
    EXPECT_EQ(model->status(),
        "Exporting in the background. Keep editing if you like; the EXPORTS badge on the top bar shows "
        "progress.");

    // Later edits do not reach the queued copy.
    makeAnEdit();
    EXPECT_NE(exports.list[0].project, model->project());

    dialogs.saveReplies = {QUrl::fromLocalFile(root + "/out/Film Stems")};
    model->exportProject(Exporter::Format::stems);
    EXPECT_EQ(exports.list[1].state, ExportJob::State::queued());
    // The wording differs from the first export's because a job is already in the list.
    EXPECT_EQ(model->status(),
        "Added to the export queue. Keep editing; exports run one after another in the background.");
    // The one step is makeAnEdit()'s; neither export added to the history.
    EXPECT_EQ(model->undoStack().size(), 1u);
}

// A project's name proposes a plain name, never a path; a saved project proposes its own folder.
TEST_F(Documents, TheExportPanelProposesAPlainNameInTheProjectsFolder)
{
    start(filmWithMedia());
    const struct {
        QString project;
        QString proposed;
    } cases[] = {
        {"../../x", "-..-x Stems"},
        {"..", "Untitled Stems"},
        {"Trip\nto Rome", "Trip to Rome Stems"},
        {"Trip", "Trip Stems"},
    };
    for (const auto& c : cases) {
        Project p = model->project();
        p.name = c.project;
        putProject(p);
        model->exportProject(Exporter::Format::stems); // cancelled
        // Never saved: a name alone, in the folder the panel picks.
        EXPECT_EQ(dialogs.savePanels.back().nameField, c.proposed) << c.project.toStdString();
    }
    dialogs.saveReplies = {editFile("Trip.tavrix")};
    ASSERT_TRUE(model->saveAndWait(false));
    model->exportProject(Exporter::Format::h264);
    // After the save the field holds a full path in the project's folder, where an unsaved project
    // got a bare name.
    EXPECT_EQ(dialogs.savePanels.back().nameField,
        QFileInfo(editFile("Trip.tavrix").toLocalFile()).absolutePath() + "/Trip.mp4");
}

} // namespace

} // namespace tx::test
