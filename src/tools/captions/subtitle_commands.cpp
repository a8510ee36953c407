#include "tools/captions/subtitle_commands.h"

#include "editor/editor_model.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_srt.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tx::SubtitleCommands {

namespace {

const FileDialogs::FileTypes srtTypes {{}, {QStringLiteral("srt")}};

} // namespace

void exportSRT(EditorModel& model)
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
            "Save the captions as subtitles (.srt) for YouTube, Vimeo, Facebook or a media player")});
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

void importSRT(EditorModel& model, const Defaults& defaults)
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
    const QString path = url->toLocalFile();
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    // A subtitle file is small; anything larger is not read into memory.
    if (QFileInfo(path).size() > Captions::srtReadLimit || !file.open(QIODevice::ReadOnly)) {
        model.alert(
            QStringLiteral("Couldn't read that file"), QStringLiteral("It may not be a text subtitle file."));
        return;
    }
    const QByteArray data = file.read(Captions::srtReadLimit + 1);
    if (data.size() > Captions::srtReadLimit) {
        model.alert(
            QStringLiteral("Couldn't read that file"), QStringLiteral("It may not be a text subtitle file."));
        return;
    }
    const QList<Captions::Line> lines = Captions::parseSRT(Captions::decodeSRT(data));
    if (lines.isEmpty()) {
        model.alert(QStringLiteral("No captions found"),
            fileName
                + QStringLiteral(" doesn't contain any subtitles Tavrix can read. It should look like:\n\n1\n"
                                 "00:00:01,000 --> 00:00:03,500\nHello there"));
        return;
    }
    Project copy = model.project();
    if (const std::optional<int> ci = Captions::captionTrackIndex(copy); ci && copy.tracks[*ci].locked) {
        model.alert(QStringLiteral("The Captions track is locked"),
            QStringLiteral("Unlock it (the padlock on the track) and try again."));
        return;
    }
    const Captions::Style& look = Captions::style(Captions::lastStyleID(defaults));
    const Captions::Built built
        = Captions::build(lines, look, Captions::Mode::lines, copy.settings.renderSize());
    Captions::place(copy, built.captions, {});
    model.setProject(std::move(copy), QStringLiteral("Import Subtitles"));
    const qsizetype n = lines.size();
    model.setStatus(QStringLiteral("Imported ") + QString::number(n) + QStringLiteral(" caption")
        + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from ") + fileName + u'.');
}

} // namespace tx::SubtitleCommands
