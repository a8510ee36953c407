#include "tools/captions/subtitle_commands.h"

#include "editor/drop_queue.h"
#include "editor/editor_document.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "editor/refusal.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_srt.h"

#include "platform/sys/background_job.h"
#include "platform/sys/safe_file.h"
#include "platform/sys/scheduler.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <memory>

namespace tx::SubtitleCommands {

namespace {

const FileDialogs::FileTypes srtTypes {{}, {QStringLiteral("srt")}};

} // namespace

void exportSRT(EditorDocument& model)
{
    const QList<Clip> clips = Captions::allCaptions(model.project());
    if (clips.isEmpty()) {
        model.alert(QStringLiteral("No captions to export"),
            QStringLiteral(
                "Make captions first (TOOLS \u203A Auto Captions\u2026), or import an .srt file."));
        return;
    }
    FileDialogs* dialogs = model.hooks().dialogs;
    if (!dialogs)
        return;
    const std::optional<QUrl> url = dialogs->save({srtTypes, model.project().name + QStringLiteral(".srt"),
        QStringLiteral(
            "Save the captions as subtitles (.srt) for YouTube, Vimeo, Facebook or a media player"),
        {}});
    if (!url || !url->isLocalFile())
        return;
    QSaveFile file(url->toLocalFile());
    const QByteArray text = Captions::srt(clips).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        model.alert(QStringLiteral("Couldn't save the subtitles"), file.errorString());
        return;
    }
    model.setStatus(QStringLiteral("Saved ") + QString::number(clips.size()) + QStringLiteral(" captions to ")
        + QFileInfo(url->toLocalFile()).fileName() + u'.');
}

namespace {

// What the worker made of the file, handed to the main thread as a whole.
struct Loaded {
    QString fileName;
    QString readError; // the alert's text when the file was not read
    qsizetype cues = 0; // the cues read (their lines are freed on the worker)
    int outOfRange = 0;
    QList<Clip> captions; // placed anew should the project's tracks change meanwhile
    Captions::Placement placement; // the tracks with the captions placed
};

// Any thread: reads, decodes, parses and builds the caption clips of one file, and places them in
// `project`, the project as it was when the file was chosen.
Loaded load(const QString& path, const Captions::Style& look, SizeD frame, const Project& project)
{
    Loaded out;
    out.fileName = QFileInfo(path).fileName();
    const SafeFile::Read file = SafeFile::read(path, Captions::srtReadLimit);
    if (!file.ok()) {
        // A subtitle file is small; anything larger is not read into memory, and the alert says so.
        const QString why = file.status == SafeFile::Status::tooLarge ? Captions::srtTooLarge
            : file.status == SafeFile::Status::missing ? QStringLiteral("it may not be a text subtitle file")
                                                       : file.error;
        out.readError = why.left(1).toUpper() + why.mid(1) + u'.';
        return out;
    }
    const QList<Captions::Line> lines = Captions::parseSRT(Captions::decodeSRT(file.data), &out.outOfRange);
    out.cues = lines.size();
    out.captions = Captions::build(lines, look, Captions::Mode::lines, frame).captions;
    out.placement = Captions::placement(project, out.captions, {});
    return out;
}

QString leftOut(int n)
{
    return QStringLiteral("%1 caption%2 with times outside 00:00:00,000 – 99:59:59,999 %3 left out.")
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"))
        .arg(n == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

QString readingStatus(const QString& fileName)
{
    return QStringLiteral("Reading ") + fileName + QStringLiteral("\u2026");
}

// Main thread: places what the worker built, or says why nothing was. A refusal replaces the
// "Reading …" line the import put up, unless something newer has taken its place.
void take(EditorDocument& model, const Loaded& loaded)
{
    auto refused = [&model, &loaded] {
        if (model.status() == readingStatus(loaded.fileName))
            model.setStatus(QStringLiteral("No captions were imported from ") + loaded.fileName + u'.');
    };
    if (!loaded.readError.isEmpty()) {
        refused();
        model.alert(QStringLiteral("Couldn't read that file"), loaded.readError);
        return;
    }
    if (loaded.cues == 0) {
        QString text = loaded.fileName
            + QStringLiteral(" doesn't contain any subtitles Tavrix can read. It should look like:\n\n1\n"
                             "00:00:01,000 --> 00:00:03,500\nHello there");
        if (loaded.outOfRange > 0)
            text = leftOut(loaded.outOfRange) + QStringLiteral("\n\n") + text;
        refused();
        model.alert(QStringLiteral("No captions found"), text);
        return;
    }
    const EditResult placed = model.edit(
        QStringLiteral("Import Subtitles"), Captions::placingScope(model.project()), [&loaded](Project& p) {
            // A change of the tracks since the file was chosen (an edit made while it was read)
            // is kept: the captions are then placed in the tracks as they are now.
            if (!Captions::swapIn(p, loaded.placement))
                Captions::place(p, loaded.captions, {});
        });
    if (placed.refusedEdit()) {
        refused();
        showRefusal(model, placed, RefusalShown::alert, Captions::unlockMessage);
        return;
    }
    const qsizetype n = loaded.cues;
    model.setStatus(QStringLiteral("Imported ") + QString::number(n) + QStringLiteral(" caption")
        + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from ") + loaded.fileName + u'.');
    if (loaded.outOfRange > 0)
        model.alert(QStringLiteral("Some captions were left out"), leftOut(loaded.outOfRange));
}

} // namespace

void importSRT(EditorDocument& model, const Defaults& defaults)
{
    FileDialogs* dialogs = model.hooks().dialogs;
    if (!dialogs)
        return;
    const std::optional<QUrl> url = dialogs->open({{{QStringLiteral("text/plain")}, {QStringLiteral("srt")}},
        QStringLiteral(
            "Choose a subtitle file (.srt). Its captions go on the Captions track at the times written "
            "in the file."),
        {}});
    if (!url || !url->isLocalFile())
        return;
    // Reading, parsing, building and placing a long file take a while: done off the main thread,
    // which only swaps the finished tracks in.
    const QString path = url->toLocalFile();
    const Project project = model.project();
    const Captions::Style look = Captions::style(Captions::lastStyleID(defaults));
    const SizeD frame = model.project().settings.renderSize();
    QPointer<EditorDocument> target(&model);
    model.setStatus(readingStatus(QFileInfo(path).fileName()));
    // No guard: the result comes back even once the model is gone, so that the drop queue frees it.
    BackgroundJobs::shared().run(
        [path, look, frame, project] { return std::make_shared<Loaded>(load(path, look, frame, project)); },
        model.scheduler(), JobGuard(),
        [target](std::shared_ptr<Loaded> loaded) {
            if (target)
                take(*target, *loaded);
            // The captions may be the only reference left to a long clip list.
            DropQueue::drop(std::move(loaded));
        });
}

} // namespace tx::SubtitleCommands
