/*
 * Sorts movie files by their extension and turns those that need it into ProRes copies with an
 * ffmpeg child process. convert() settles the program, the folder and the file names, then reports
 * an existing copy, queues behind a run for the same copy, or starts an FfmpegRunner. The runner
 * writes to a temporary name, which becomes the final one on success. The table in running() holds
 * an entry from before the start until the outcome is delivered, and finishRun() then wakes the
 * callers that queued.
 */
#include "media/camera_video.h"

#include "media/camera_raw.h"
#include "media/ffmpeg_runner.h"
#include "model/app_folders.h"
#include "platform/sys/processors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace tx {

const QStringList CameraVideo::native {"mp4", "mov", "m4v", "qt"};
const QStringList CameraVideo::convertible {"mts", "m2ts", "m2t", "mxf", "avi", "mkv", "mpg", "mpeg", "m1v",
    "m2v", "m2p", "mpe", "vob", "ts", "mod", "tod", "dv", "wmv", "asf", "flv", "f4v", "webm", "3gp", "3g2",
    "ogv"};
const QStringList CameraVideo::canonRaw {"crm", "rmf"};
const QString CameraVideo::crmHelp = QStringLiteral(
    "Canon Cinema RAW Light (.CRM) clips need Canon's free Cinema RAW Development app: export them as ProRes "
    "MOV there, then import the MOV here.");
const QString CameraVideo::missingConverter
    = QStringLiteral("The built-in converter is missing from this copy of Tavrix. Please reinstall the app.");

namespace {

QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// Final paths with a conversion running, and what waits for each (main thread only).
QHash<QString, QList<std::function<void()>>>& running()
{
    // The key alone marks a run; an empty list means nobody is waiting for it.
    static QHash<QString, QList<std::function<void()>>> map;
    return map;
}

void finishRun(const QString& finalPath)
{
    // take() removes the entry before the waiting calls resume; otherwise each would find the run
    // still listed and queue again. After a failed run the first of them can start a new one, and
    // the rest queue behind that.
    const auto waiting = running().take(finalPath);
    for (const auto& resume : waiting)
        resume();
}

// Delivers an outcome from the event loop, never inside the caller's call.
void deliverLater(std::function<void(const CameraVideo::Outcome&)> done, CameraVideo::Outcome outcome)
{
    QTimer::singleShot(
        0, QCoreApplication::instance(), [done = std::move(done), outcome = std::move(outcome)] {
            if (done)
                done(outcome);
        });
}

} // namespace

bool CameraVideo::needsConversion(const QString& path)
{
    return convertible.contains(extensionOf(path));
}

bool CameraVideo::isCanonRaw(const QString& path)
{
    return canonRaw.contains(extensionOf(path));
}

QStringList CameraVideo::importExtensions()
{
    return native + convertible + canonRaw + CameraRaw::all;
}

QStringList CameraVideo::ffmpegCandidates()
{
    QStringList out;
    if (qEnvironmentVariableIsSet("TX_FFMPEG"))
        out << qEnvironmentVariable("TX_FFMPEG");
    if (QCoreApplication::instance())
        out << QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg");
    out << AppFolders::realSupport() + QStringLiteral("/ffmpeg");
    out << QStringLiteral("/usr/local/bin/ffmpeg");
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!onPath.isEmpty())
        out << onPath;
    out << QStringLiteral("/usr/bin/ffmpeg");
    return out;
}

std::optional<QString> CameraVideo::firstExecutable(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        // TX_FFMPEG can be set but empty, and is then passed over.
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return std::nullopt;
}

QString CameraVideo::convertedFolder()
{
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        movies = QDir::homePath() + QStringLiteral("/Videos");
    const QString folder = movies + QStringLiteral("/Tavrix Converted");
    QDir().mkpath(folder);
    return folder;
}

QString CameraVideo::explain(const QString& line, const QStringList& paths)
{
    // Paths go out before the lower-casing, because remove() is case-sensitive. With
    // "/unknown/a.avi: Permission denied" and that path given, ": permission denied" is left, so
    // the permission rule fires and not the earlier one that looks for "unknown".
    QString tested = line;
    for (const QString& path : paths)
        if (!path.isEmpty())
            tested.remove(path);
    tested = tested.toLower();
    const auto has = [&](const char* s) { return tested.contains(QLatin1String(s)); };
    if (has("invalid data") || has("could not find codec") || has("unknown"))
        return QStringLiteral(
                   "The file uses a format or codec Tavrix can't read, or it is damaged. (Converter said: ")
            + line + QStringLiteral(")");
    if (has("no such file"))
        return QStringLiteral(
            "The file couldn't be found. It may have been moved, or the drive was unplugged.");
    if (has("permission"))
        return QStringLiteral("The system didn't let Tavrix read this file. Check its permissions in the "
                              "file manager (Properties).");
    if (has("no space"))
        return QStringLiteral(
            "The drive is full. Free up space (Tavrix saves converted copies in Videos \u203A "
            "Tavrix Converted) and try again.");
    if (has("encrypted") || has("css"))
        return QStringLiteral("This looks like a copy-protected DVD file, which Tavrix can't convert.");
    if (line.isEmpty())
        return QStringLiteral("The file couldn't be converted.");
    return QStringLiteral("The file couldn't be converted. (Converter said: ") + line + QStringLiteral(")");
}

// The whitelist stands before -i because ffmpeg applies options to the file that follows them. The
// "?" after each map makes that stream optional, so a clip without sound still converts. The
// filter deinterlaces just the frames marked as interlaced and keeps one output frame per input
// frame. "-progress pipe:1" sends the report to standard output, where FfmpegRunner reads it.
QStringList CameraVideo::arguments(const QString& source, const QString& temporary, int threads)
{
    // Read through the "file" protocol alone, like the in-process reader: a source can't make the
    // converter fetch anything from the network.
    return {"-hide_banner", "-nostdin", "-y", "-nostats", "-progress", "pipe:1", "-protocol_whitelist",
        "file", "-i", source, "-map", "0:v:0?", "-map", "0:a:0?", "-vf",
        "bwdif=mode=send_frame:parity=auto:deint=interlaced", "-c:v", "prores_ks", "-profile:v", "2",
        "-pix_fmt", "yuv422p10le", "-c:a", "pcm_s16le", "-threads", QString::number(threads), temporary};
}

void CameraVideo::convert(const QString& source, std::function<void(double)> progress,
    std::function<void(const Outcome&)> done, const Setup& setup)
{
    // The child would wait for ever to open a FIFO, and every later conversion behind it.
    const QFileInfo sourceInfo(source);
    // A missing source passes this test; if no copy exists either, ffmpeg reports the failure and
    // explain() words it.
    if (sourceInfo.exists() && !sourceInfo.isFile()) {
        deliverLater(std::move(done),
            Outcome {std::nullopt, QStringLiteral("%1 isn't a regular file.").arg(sourceInfo.fileName())});
        return;
    }
    const std::optional<QString> program = setup.program ? setup.program() : ffmpeg();
    if (!program) {
        deliverLater(std::move(done), Outcome {std::nullopt, missingConverter});
        return;
    }
    // Absolute paths throughout, so a name such as "-x" or "concat:a|b" is only ever a file.
    const QString sourcePath = QFileInfo(source).absoluteFilePath();
    const QString folder = QFileInfo(setup.folder ? setup.folder() : convertedFolder()).absoluteFilePath();
    // Cuts at the last dot only: "trip.day1.mts" becomes "trip.day1 (ProRes).mov".
    const QString base = QFileInfo(sourcePath).completeBaseName();
    const QString finalPath = folder + QLatin1Char('/') + base + QStringLiteral(" (ProRes).mov");

    // This test must come before the temporary file is removed below, or a second call would
    // delete what the first run is still writing.
    if (running().contains(finalPath)) {
        // The same copy is being written: ask again once it is finished.
        running()[finalPath].append([=] { convert(source, progress, done, setup); });
        return;
    }
    if (QFileInfo::exists(finalPath)) {
        deliverLater(std::move(done), Outcome {finalPath, {}});
        return;
    }
    const QString temporary = folder + QLatin1Char('/') + base + QStringLiteral(" (converting).mov");
    QFile::remove(temporary);

    // Listed before the start, so a later call for the same copy queues instead of starting its
    // own run.
    running().insert(finalPath, {});
    const int threads = setup.threads > 0 ? setup.threads : usableProcessors();
    auto finished = [sourcePath, temporary, finalPath, progress, done](const FfmpegRunner::Result& r) {
        Outcome outcome;
        // The rename is tried only after ffmpeg ended well, so a half-written movie doesn't get
        // the name that convert() takes for a finished copy.
        if (!r.started) {
            outcome.message = QStringLiteral("The converter couldn't start: ") + r.startError;
        } else if (r.succeeded && QFile::rename(temporary, finalPath)) {
            // QFile::rename never replaces an existing file: a copy that appeared meanwhile stays.
            if (progress)
                progress(1.0);
            outcome.file = finalPath;
        } else {
            QFile::remove(temporary);
            outcome.message
                = explain(FfmpegRunner::lastUsefulLine(r.errorLines), {sourcePath, temporary, finalPath});
        }
        // done runs while the entry is still listed: if it calls convert() for the same copy, that
        // call queues and finishRun() resumes it right after.
        if (done)
            done(outcome);
        finishRun(finalPath);
    };
    // Nothing here keeps the pointer: the application object is the parent, and the runner deletes
    // itself once it has reported.
    auto* runner = new FfmpegRunner(*program, arguments(sourcePath, temporary, threads), progress, finished);
    runner->setAutoDelete(true);
    runner->start();
}

} // namespace tx
