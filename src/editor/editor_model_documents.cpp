// Document commands: new, save, open and export. The project file is the sorted JSON of one
// Project, indented unless its text runs to several megabytes; media files are found again through
// a bookmark of our own, the stored URL and a path relative to the project file. Opening reads,
// decodes and finds the media on a background job; the main thread only puts the result in place.
// Saving and opening a project each first remove the temporary files that saves of it killed
// halfway left beside it.
#include "editor/editor_model.h"

#include "editor/document_read_step.h"
#include "editor/drop_queue.h"
#include "editor/editor_services.h"
#include "editor/export_format.h"
#include "editor/file_dialogs.h"
#include "editor/media_bookmark.h"
#include "model/error_log.h"
#include "model/serial_queue.h"
#include "model/watchdog.h"
#include "platform/sys/background_job.h"
#include "platform/sys/file_names.h"
#include "platform/sys/safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tx {

namespace {

// Media and project files count only as local regular files; any other URL scheme is offline.
bool isRegularFile(const QUrl& url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

QString lastPathComponent(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

// The folder holding the file, as a file URL.
QUrl folderOf(const QUrl& file)
{
    return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
}

FileDialogs::FileTypes projectTypes(bool withJson)
{
    FileDialogs::FileTypes types;
    if (withJson)
        types.mimeTypes = {QStringLiteral("application/json")};
    types.extensions = {EditorModel::projectExtension};
    return types;
}

QStringList components(const QUrl& url)
{
    // Standardised: "." and ".." resolved, no trailing separator.
    const QString path = QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (path.startsWith(u'/'))
        parts.prepend(QStringLiteral("/"));
    return parts;
}

// A project whose text without whitespace is larger than this is written without it: indenting
// a document of hundreds of thousands of clips would more than double the file and its writing.
// Either style reads back.
constexpr qsizetype kIndentedDocumentLimit = qsizetype(4) << 20;

// Removes the temporary files that saves of the project at `path` left when they were killed
// (regular files of the save's own name pattern that no writer holds). Not on the main thread: it
// lists the folder.
void sweepDocumentTemporaries(const QString& path)
{
    const QFileInfo file(path);
    (void)SafeFile::removeTemporaries(file.absolutePath(), {file.fileName()});
}

// The project's text handed to `put` as it is encoded: indented, unless its compact text is above
// kIndentedDocumentLimit, in which case that compact text is what is handed on (the pieces encoded
// before the limit was known are held until then, then passed on). False as Project::encodeTo.
bool encodeDocumentFile(const Project& project, const std::function<bool(QByteArrayView piece)>& put)
{
    QByteArray held;
    bool large = false;
    const bool compact = Project::encodeTo(
        project,
        [&](QByteArrayView piece) {
            if (large)
                return put(piece);
            held.append(piece);
            if (held.size() <= kIndentedDocumentLimit)
                return true;
            large = true;
            return put(std::exchange(held, {}));
        },
        JsonStyle::sortedCompact);
    if (large || !compact)
        return compact;
    held = {};
    return Project::encodeTo(project, put, JsonStyle::sortedPretty);
}

// Writes the project's text to path in pieces as it is encoded, through a temporary file that
// replaces the old one only once whole: no copy of the whole text is held, and a failure leaves the
// old file. Empty when written; otherwise why not (a value that cannot be written is named as the
// encoder names it).
QString writeDocument(const QString& path, const Project& project)
{
    sweepDocumentTemporaries(path);
    bool encoderFailed = false;
    const SafeFile::Write written
        = SafeFile::writeStreamed(path, [&project, &encoderFailed](const SafeFile::Put& put) {
              bool putFailed = false;
              const bool done = encodeDocumentFile(project, [&put, &putFailed](QByteArrayView piece) {
                  putFailed = !put(piece);
                  return !putFailed;
              });
              encoderFailed = !done && !putFailed;
              return done;
          });
    if (written.ok)
        return {};
    if (encoderFailed) {
        QString reason;
        (void)Project::encode(project, JsonStyle::sortedPretty, &reason);
        if (!reason.isEmpty())
            return reason;
    }
    return written.error.isEmpty() ? QStringLiteral("the project couldn't be written.") : written.error;
}

} // namespace

std::optional<QString> EditorModel::relativePath(const QUrl& of, const QUrl& from)
{
    const QStringList file = components(of);
    const QStringList base = components(from);
    qsizetype common = 0;
    while (common < file.size() && common < base.size() && file[common] == base[common])
        ++common;
    if (common < 2)
        return std::nullopt;
    QStringList parts;
    for (qsizetype i = common; i < base.size(); ++i)
        parts.append(QStringLiteral(".."));
    for (qsizetype i = common; i < file.size(); ++i)
        parts.append(file[i]);
    return parts.join(u'/');
}

// Unsaved work is never dropped silently: before the current document is replaced the user may
// save it, go on without saving, or keep it. Returns true when the replacement may go ahead.
static bool mayReplaceDocument(EditorModel& model)
{
    model.finishSaving(); // a save still being written decides whether anything is unsaved
    if (!model.dirty())
        return true;
    FileDialogs* dialogs = model.hooks().dialogs;
    if (!dialogs)
        return false;
    const QString name = model.fileURL() ? QFileInfo(model.fileURL()->toLocalFile()).completeBaseName()
                                         : model.project().name;
    const FileDialogs::UnsavedChoice choice
        = dialogs->askToSave(QStringLiteral("Do you want to save the changes to \u201C%1\u201D?").arg(name),
            QStringLiteral("Your changes will be lost if you don't save them."));
    switch (choice) {
    case FileDialogs::UnsavedChoice::save:
        return model.saveAndWait(false);
    case FileDialogs::UnsavedChoice::dontSave:
        return true;
    case FileDialogs::UnsavedChoice::cancel:
        break;
    }
    return false;
}

void EditorModel::newProject()
{
    if (opening_) {
        setStatus(*opening_);
        return;
    }
    if (!mayReplaceDocument(*this))
        return;
    clearHistory();
    setOffline({});
    suppressUndo_ = true;
    setProject(Project {}, {});
    suppressUndo_ = false;
    setFileURL(std::nullopt);
    setDirty(false);
    setSelection(Selection::none());
    seek(0, SeekMode::exact);
    noteSession();
}

struct EditorModel::SaveRecord {
    QUrl destination;
    QString name; // the document's name, from the destination's
    int version = 0; // historyVersion() when the snapshot was taken
    SaveDone done;
    // Set by the writer: the problem first (empty when written), then finished.
    QString problem;
    std::atomic<bool> finished {false};
};

void EditorModel::save(bool as, SaveDone done)
{
    const auto notStarted = [&done] {
        if (done)
            done(false);
    };
    if (opening_) { // the document on screen is about to be replaced, or a stand-in
        setStatus(*opening_);
        return notStarted();
    }
    QUrl destination;
    if (!as && !saves_.empty()) {
        destination = saves_.back()->destination; // where the document is being saved
    } else if (as || !fileURL_) {
        FileDialogs::SavePanel panel;
        panel.allowed = projectTypes(false);
        panel.nameField = project_.name + u'.' + projectExtension;
        const std::optional<QUrl> chosen = hooks_->dialogs ? hooks_->dialogs->save(panel) : std::nullopt;
        if (!chosen || chosen->isEmpty())
            return notStarted();
        destination = *chosen;
    } else {
        destination = *fileURL_;
    }
    if (!destination.isLocalFile()) {
        setStatus(QStringLiteral("Couldn't save: ")
            + QStringLiteral("only files on this computer can be written."));
        return notStarted();
    }

    auto record = std::make_shared<SaveRecord>();
    record->destination = destination;
    record->name = QFileInfo(destination.toLocalFile()).completeBaseName();
    record->version = historyVersion_;
    record->done = std::move(done);
    saves_.push_back(record);
    setStatus(QStringLiteral("Saving ") + lastPathComponent(destination) + QStringLiteral("\u2026"));

    if (!saver_)
        saver_ = std::make_unique<SerialQueue>("tavrix-save");
    // The snapshot shares the document's lists: taking it copies nothing that grows with the
    // project. The writer makes the file's own fields, encodes and writes; whatever of the
    // snapshot outlived the document on screen is freed there too.
    saver_->async([this, snapshot = project_, record, back = scheduler_,
                      alive = std::weak_ptr<bool>(alive_)]() mutable {
        {
            Project copy = std::move(snapshot);
            copy.name = record->name;
            const QUrl folder = folderOf(record->destination);
            for (MediaItem& item : copy.media) {
                item.bookmark = MediaBookmark::make(item.url);
                item.relPath = item.url.isLocalFile() ? relativePath(item.url, folder) : std::nullopt;
            }
            record->problem = writeDocument(record->destination.toLocalFile(), copy);
        }
        record->finished.store(true, std::memory_order_release);
        back->post([this, alive] {
            if (const std::shared_ptr<bool> live = alive.lock(); live && *live)
                settleSaves();
        });
    });
}

void EditorModel::settleSaves()
{
    while (!saves_.empty() && saves_.front()->finished.load(std::memory_order_acquire)) {
        const std::shared_ptr<SaveRecord> record = std::move(saves_.front());
        saves_.pop_front();
        putSaved(*record);
    }
}

void EditorModel::putSaved(const SaveRecord& record)
{
    if (!record.problem.isEmpty()) {
        // The document, its file and the dirty flag stay as they were: nothing is lost.
        setStatus(QStringLiteral("Couldn't save: ") + record.problem);
        log_->note(QStringLiteral("save"),
            QStringLiteral("Couldn't save ") + lastPathComponent(record.destination), record.problem);
        if (record.done)
            record.done(false);
        return;
    }
    if (project_.name != record.name) {
        Project named = project_;
        named.name = record.name;
        suppressUndo_ = true;
        setProject(std::move(named), {});
        suppressUndo_ = false;
    }
    setFileURL(record.destination);
    // The file holds the snapshot: a change made since keeps the document unsaved.
    if (historyVersion_ == record.version)
        setDirty(false);
    setStatus(QStringLiteral("Saved ") + lastPathComponent(record.destination) + u'.');
    noteSession();
    if (record.done)
        record.done(true);
}

bool EditorModel::saveAndWait(bool as)
{
    bool written = false;
    save(as, [&written](bool ok) { written = ok; });
    finishSaving();
    return written;
}

void EditorModel::finishSaving()
{
    if (saves_.empty())
        return;
    const MainActivity activity("waiting for the project file to be written");
    saver_->sync([] {});
    settleSaves();
}

void EditorModel::open()
{
    FileDialogs::OpenPanel panel;
    panel.allowed = projectTypes(true);
    const std::optional<QUrl> chosen = hooks_->dialogs ? hooks_->dialogs->open(panel) : std::nullopt;
    if (chosen && !chosen->isEmpty())
        open(*chosen);
}

struct EditorModel::OpenedFile {
    std::optional<Project> project; // absent: the file could not be read or decoded
    QString problem; // why not, when absent ("it isn't a regular file")
    QString detail; // the decoder's own words, for the log
    QSet<QUuid> missing; // media items whose files were found nowhere
};

namespace {

// Run before each piece of a project file is read (tests hold a read there); none by default.
std::function<void()>& documentReadStep()
{
    static std::function<void()> step;
    return step;
}

// The status line's text for a project file that could not be opened: the sentence every such
// failure shows, then the file and why.
QString notOpened(const QUrl& url, const QString& problem)
{
    QString text = QStringLiteral("That project couldn't be opened.");
    const QString name = lastPathComponent(url);
    if (!name.isEmpty() && !problem.isEmpty())
        text += QStringLiteral(" \u201C%1\u201D: %2").arg(name, problem);
    else if (!problem.isEmpty())
        text += u' ' + problem;
    if (!problem.isEmpty() && !problem.endsWith(u'.'))
        text += u'.';
    return text;
}

// The status line's reason for a text the decoder refused (`invalid`, its own words): an empty
// text, where a text that is not JSON breaks (a NUL byte included), else the value the decoder
// named.
QString damageOf(const QString& invalid)
{
    if (invalid == Project::emptyTextProblem)
        return QStringLiteral("it is empty");
    static const QRegularExpression at(QStringLiteral("at line (\\d+), column (\\d+)"));
    const QRegularExpressionMatch where = at.match(invalid);
    if (where.hasMatch() && invalid.contains(QLatin1String("unexpected end of input")))
        return QStringLiteral("it ends part-way through (line %1)").arg(where.captured(1));
    if (where.hasMatch())
        return QStringLiteral("it is damaged at line %1, column %2")
            .arg(where.captured(1), where.captured(2));
    if (invalid.isEmpty())
        return QStringLiteral("it isn't a project");
    return QStringLiteral("it isn't a whole project (%1)").arg(invalid);
}

// Why a project file cannot be opened without reading it (not on this computer, not there, not a
// regular file); empty when it may be read. Looks at the one path only.
QString unopenable(const QUrl& url)
{
    if (!url.isLocalFile())
        return QStringLiteral("only files on this computer can be opened");
    const QFileInfo file(url.toLocalFile());
    if (!file.exists())
        return QStringLiteral("there is no file there");
    if (!file.isFile())
        return SafeFile::describe(SafeFile::Status::notRegular);
    return {};
}

} // namespace

void setDocumentReadStepForTests(std::function<void()> step)
{
    documentReadStep() = std::move(step);
}

void EditorModel::open(const QUrl& url)
{
    const MainActivity activity("opening a project");
    if (restoring_) { // a file handed over at start-up opens once the last session is in place
        whenOpened([this, url] { open(url); });
        return;
    }
    if (const QString problem = unopenable(url); !problem.isEmpty()) {
        setStatus(notOpened(url, problem));
        log_->note(QStringLiteral("open"), QStringLiteral("Couldn't open ") + url.toDisplayString(), problem);
        return;
    }
    // The unsaved work is settled before anything is read. A file opened while another is still
    // being read takes its place: the document on screen was already given up for that one.
    if (!opening_ && !mayReplaceDocument(*this))
        return;
    const std::uint64_t generation = ++openGeneration_;
    if (openCancel_) // a later open replaces one still reading: that one stops
        openCancel_->store(true);
    openCancel_ = makeCancelFlag();
    startOpening(QStringLiteral("Opening ") + lastPathComponent(url) + QStringLiteral("\u2026"));
    const auto read = [url, cancel = openCancel_, step = documentReadStep()] {
        auto opened = std::make_shared<OpenedFile>();
        // What killed saves of this project left beside it goes first.
        sweepDocumentTemporaries(url.toLocalFile());
        {
            // A file above the limit is refused before it is read; the text is decoded as it is
            // read, never held whole.
            SafeFile::Source file(url.toLocalFile(), Project::fileLimit);
            QString invalid;
            if (file.status() == SafeFile::Status::ok)
                opened->project = Project::decodeFrom(
                    [&file, &cancel, &step](char* buffer, qsizetype size) -> qsizetype {
                        if (step && !cancel->load())
                            step();
                        return cancel->load() ? 0 : file.read(buffer, size);
                    },
                    &invalid);
            if (file.status() != SafeFile::Status::ok) {
                opened->project.reset();
                opened->problem = file.status() == SafeFile::Status::missing
                    ? QStringLiteral("there is no file there")
                    : file.error();
            } else if (cancel->load()) {
                opened->project.reset();
            } else if (!opened->project) {
                opened->problem = damageOf(invalid);
                opened->detail = invalid;
            }
        }
        if (!opened->project)
            return opened;
        const QUrl folder = folderOf(url);
        for (MediaItem& item : opened->project->media) {
            if (item.bookmark)
                if (const std::optional<QUrl> found = MediaBookmark::resolve(*item.bookmark))
                    item.url = *found;
            if (!isRegularFile(item.url) && item.relPath) {
                const QString candidate = QDir::cleanPath(QDir(folder.toLocalFile()).filePath(*item.relPath));
                const QUrl candidateURL = QUrl::fromLocalFile(candidate);
                if (isRegularFile(candidateURL))
                    item.url = candidateURL;
            }
            if (!isRegularFile(item.url))
                opened->missing.insert(item.id);
        }
        return opened;
    };
    BackgroundJobs::shared().run(read, *scheduler_,
        JobGuard(std::weak_ptr<bool>(alive_)).withCancel(openCancel_),
        [this, url, generation](
            std::shared_ptr<OpenedFile> opened) { finishOpen(url, generation, std::move(opened)); });
}

void EditorModel::finishOpen(const QUrl& url, std::uint64_t generation, std::shared_ptr<OpenedFile> opened)
{
    const MainActivity activity("opening a project");
    if (generation != openGeneration_) { // a later open took its place
        DropQueue::drop(std::move(opened));
        return;
    }
    openingEnded();
    if (!opened->project) {
        setStatus(notOpened(url, opened->problem));
        log_->note(QStringLiteral("open"), QStringLiteral("Couldn't open ") + lastPathComponent(url),
            opened->detail.isEmpty() ? opened->problem : opened->detail);
    } else {
        putOpened(url, *opened);
    }
    DropQueue::drop(std::move(opened)); // a project not taken goes off the main thread
    for (auto& then : std::exchange(afterOpening_, {}))
        then();
}

void EditorModel::putOpened(const QUrl& url, OpenedFile& opened)
{
    const QSet<QUuid> missing = opened.missing;
    clearHistory();
    // Offline before the document: the change pipeline's look at the media the clips show sees it
    // (setOffline would walk the old document's clips for nothing).
    publish(offline_, missing, &EditorModel::mediaChanged);
    suppressUndo_ = true;
    setProject(std::move(*opened.project), {});
    opened.project.reset();
    suppressUndo_ = false;
    setFileURL(url);
    setDirty(false);
    setSelection(Selection::none());
    seek(0, SeekMode::exact);
    noteSession();

    const QList<MediaItem> media = project_.media;
    for (const MediaItem& item : media) {
        if (hooks_->generateThumbs)
            hooks_->generateThumbs(*this, item);
        if (item.hasAudio && hooks_->generateWave)
            hooks_->generateWave(*this, item);
    }
    setStatus(QStringLiteral("Opened ") + lastPathComponent(url) + u'.');
    separateSoundOfOlderProject();

    if (!missing.isEmpty()) {
        const qsizetype n = missing.size();
        alert(QString::number(n) + QStringLiteral(" media file")
                + (n == 1 ? QStringLiteral(" is") : QStringLiteral("s are")) + QStringLiteral(" offline"),
            QStringLiteral(
                "They were moved, renamed, or are on a drive that isn't plugged in. Those clips show as "
                "OFFLINE in red. Right-click one in the Media bin and choose Relink\u2026 to point "
                "Tavrix at the file. It then finds the others in the same folder."));
    }
}

void EditorModel::exportProject(Exporter::Format format)
{
    if (opening_) { // the document on screen is about to be replaced, or a stand-in
        setStatus(*opening_);
        return;
    }
    FileDialogs::SavePanel panel;
    // The project's name made a plain file name (a name such as "../../x" must not lead the panel
    // elsewhere), proposed in the project's own folder once it has one.
    QString name = FileNames::safe(project_.name, QStringLiteral("Untitled"));
    if (fileURL_ && fileURL_->isLocalFile())
        name = QDir(QFileInfo(fileURL_->toLocalFile()).absolutePath()).filePath(name);
    if (Exporter::isFolder(format)) {
        panel.nameField = name + u' ' + Exporter::ext(format);
        panel.message = format == Exporter::Format::stems
            ? QStringLiteral("Tavrix makes a new folder here with one audio file per track.")
            : QStringLiteral("Tavrix makes a new folder here with one PNG picture per frame.");
    } else {
        panel.allowed.mimeTypes = {format == Exporter::Format::h264 ? QStringLiteral("video/mp4")
                                                                    : QStringLiteral("video/quicktime")};
        panel.nameField = name + u'.' + Exporter::ext(format);
    }
    const std::optional<QUrl> chosen = hooks_->dialogs ? hooks_->dialogs->save(panel) : std::nullopt;
    if (!chosen || chosen->isEmpty() || !hooks_->exportQueue)
        return;

    hooks_->exportQueue->add(
        ExportJob(lastPathComponent(*chosen), *chosen, format, project_, ExportJob::State::queued()));
    qsizetype active = 0;
    for (const ExportJob& job : hooks_->exportQueue->jobs())
        if (job.isActive())
            ++active;
    if (active < 2)
        setStatus(
            QStringLiteral("Exporting in the background. Keep editing if you like; the EXPORTS badge on "
                           "the top bar shows progress."));
    else
        setStatus(QStringLiteral(
            "Added to the export queue. Keep editing; exports run one after another in the background."));
}

} // namespace tx
