// Camera and other movie formats: which are played as they are, which are always converted first
// and which camera raw video cannot be taken; where the ffmpeg program is; the folder of converted
// copies; one conversion to ProRes 422 with 16-bit PCM sound; and a plain sentence for the user
// made from the converter's last error line.
//
// Conversions start and report on the main thread (the converter's child process is read by its
// event loop). Two conversions to the same final file never run at once: the later one waits and
// then finds the finished copy.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tx {

struct CameraVideo {
    // Lower-case extensions without the dot.
    static const QStringList native; // played as they are
    static const QStringList convertible; // always converted before import
    static const QStringList canonRaw; // never imported: the user is told crmHelp
    static const QString crmHelp;
    static const QString missingConverter;

    static bool needsConversion(const QString& path);
    static bool isCanonRaw(const QString& path);
    // Every extension the media open panels accept: native, convertible, canonRaw, raw stills.
    static QStringList importExtensions();

    // Where the program is looked for, in order: "TX_FFMPEG" whenever it is set, the program's
    // own folder, the real support folder, /usr/local/bin, PATH, /usr/bin.
    static QStringList ffmpegCandidates();
    // The first candidate that is an existing file the user may execute.
    static std::optional<QString> firstExecutable(const QStringList& candidates);
    static std::optional<QString> ffmpeg() { return firstExecutable(ffmpegCandidates()); }

    // "Tavrix Converted" in the user's Videos folder, created on every call (failures ignored).
    static QString convertedFolder();

    // The sentence for a converter error line. The rules test the line with the given paths (the
    // source and the temporary file) taken out, so a folder name cannot pass for an error; a
    // message that quotes the line quotes it unchanged.
    static QString explain(const QString& line, const QStringList& paths = {});

    struct Outcome {
        std::optional<QString> file; // the finished copy
        QString message; // the failure, ready to show, when there is no file
        bool done() const { return file.has_value(); }
    };

    // What one conversion uses; what is unset is read from the environment.
    struct Setup {
        std::function<std::optional<QString>()> program; // unset: ffmpeg()
        std::function<QString()> folder; // unset: convertedFolder()
        int threads = 0; // 0: the number of processor cores
    };

    // The 25 arguments of one conversion.
    static QStringList arguments(const QString& source, const QString& temporary, int threads);

    // Converts one file to "<base name> (ProRes).mov" in the converted folder, by way of
    // "<base name> (converting).mov". An existing copy of that name is the answer at once, with
    // no progress. A source that exists but is not a regular file (a link counts as its target)
    // fails without a run. done is called exactly once, never inside this call. Main thread.
    static void convert(const QString& source, std::function<void(double)> progress,
        std::function<void(const Outcome&)> done, const Setup& setup);
    static void convert(
        const QString& source, std::function<void(double)> progress, std::function<void(const Outcome&)> done)
    {
        convert(source, std::move(progress), std::move(done), Setup());
    }
};

} // namespace tx
