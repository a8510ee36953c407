// Helpers shared by the benchmark programs that make their media with the ffmpeg program.
#pragma once

#include "platform/media/media_cpu_level.h"
#include "platform/sys/argument_vector.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace tx::bench {

// One folder per benchmark program for the media it makes, removed when the program ends.
inline QTemporaryDir& mediaDir()
{
    static QTemporaryDir d;
    return d;
}

// The ffmpeg program's arguments at the processor level this program runs at (TX_CPU_LEVEL, as the
// project's loops, FFmpeg and x264 in this process take it): its FFmpeg code capped by -cpuflags
// and, where it encodes with x264, x264's by its "asm" option, added to the output's -x264-params.
// `args` end with the one output; unchanged when the run takes the processor's own level.
inline QStringList ffmpegAtLevel(QStringList args)
{
    const CpuLevel level = startMediaAtCpuLevel(), processor = processorCpuLevel();
    const std::string flags = ffmpegProgramCpuFlagsAt(level, processor);
    if (flags.empty())
        return args;
    const std::string asmNames = x264AsmAt(level, processor);
    if (args.contains(QStringLiteral("libx264")) && !asmNames.empty()) {
        const QString option = QStringLiteral("asm=") + QString::fromStdString(asmNames);
        const qsizetype at = args.lastIndexOf(QStringLiteral("-x264-params"));
        if (at >= 0 && at + 1 < args.size())
            args[at + 1] += u':' + option;
        else if (!args.isEmpty()) {
            const qsizetype output = args.size() - 1;
            args.insert(output, option);
            args.insert(output, QStringLiteral("-x264-params"));
        }
    }
    return QStringList {QStringLiteral("-cpuflags"), QString::fromStdString(flags)} + args;
}

// The level as the benchmarks state it beside their figures.
inline QString levelLine()
{
    const CpuLevel level = startMediaAtCpuLevel(), processor = processorCpuLevel();
    const std::string flags = ffmpegProgramCpuFlagsAt(level, processor);
    return QStringLiteral("processor level %1 for the project's loops, FFmpeg and x264%2")
        .arg(QString::fromStdString(cpuLevelDescription(level, processor)),
            flags.empty() ? QString()
                          : QStringLiteral("; the ffmpeg program with -cpuflags %1 and x264 asm=%2")
                                .arg(QString::fromStdString(flags),
                                    QString::fromStdString(x264AsmAt(level, processor))));
}

// Runs the ffmpeg program with the arguments (an argument list, never a shell) at this program's
// processor level; true on success.
inline bool runFfmpeg(const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.setProgram("ffmpeg");
    p.setArguments(
        ffmpegAtLevel(QStringList {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args));
    p.start();
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A finished child process and what it cost: wall time, processor time and peak resident memory,
// all of that child alone.
struct ChildRun {
    bool ok = false; // started, and exited normally with status 0 in time
    double wallSeconds = 0;
    double cpuSeconds = 0; // user + system
    double peakMB = 0; // maximum resident set size
    QByteArray out, err; // what it wrote

    double coresBusy() const { return wallSeconds > 0 ? cpuSeconds / wallSeconds : 0; }
};

// Runs the program (looked up on PATH) with the arguments, an argument list and never a shell, with
// `env` entries ("NAME=value") added to this process's environment. The figures come from wait4,
// not from the children's totals, so that one child's peak memory is not another's. A child still
// running after timeoutMs is killed and reported as failed.
inline ChildRun runMeasured(
    const QString& program, const QStringList& args, const QStringList& env, int timeoutMs)
{
    ChildRun run;
    const QString pattern = mediaDir().filePath(QStringLiteral("child-XXXXXX"));
    QTemporaryFile outFile(pattern), errFile(pattern);
    if (!outFile.open() || !errFile.open())
        return run;

    const ArgumentVector argv(program, args);

    std::vector<QByteArray> envStore;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        const bool replaced = std::any_of(
            env.begin(), env.end(), [&](const QString& x) { return x.toLocal8Bit().startsWith(name); });
        if (!replaced)
            envStore.push_back(entry);
    }
    for (const QString& x : env)
        envStore.push_back(x.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const QByteArray outPath = QFile::encodeName(outFile.fileName());
    const QByteArray errPath = QFile::encodeName(errFile.fileName());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_TRUNC, 0);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv.program(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;

    int status = 0;
    rusage usage {};
    bool timedOut = false;
    // Polled rather than blocked on, so that a stuck child can be stopped; the poll adds at most a
    // millisecond to the wall time.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (timer.elapsed() > timeoutMs) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMB = double(usage.ru_maxrss) / 1024; // kilobytes on Linux
    run.ok = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outFile.seek(0);
    run.out = outFile.readAll();
    errFile.seek(0);
    run.err = errFile.readAll();
    return run;
}

// Peak signal-to-noise ratio in dB per plane of a YUV picture, and their weighted average.
struct Psnr {
    double y = 0, u = 0, v = 0, average = 0;
};

// The summary line of the ffmpeg program's psnr filter in its log, for example
// "[Parsed_psnr_0 @ 0x…] PSNR y:46.50 u:40.37 v:38.85 average:42.84 min:42.12 max:44.89"; planes
// that are identical read "inf". The last such line counts; nullopt when there is none.
inline std::optional<Psnr> parsePsnr(const QString& log)
{
    static const QRegularExpression line(
        QStringLiteral(R"(PSNR y:(inf|[0-9.]+) u:(inf|[0-9.]+) v:(inf|[0-9.]+) average:(inf|[0-9.]+))"));
    std::optional<Psnr> last;
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto value = [&](int i) {
            return m.captured(i) == QLatin1String("inf") ? std::numeric_limits<double>::infinity()
                                                         : m.captured(i).toDouble();
        };
        last = Psnr {value(1), value(2), value(3), value(4)};
    }
    return last;
}

// The PSNR of the video in `file` against the video in `reference`, frame by frame, measured by the
// ffmpeg program's psnr filter; nullopt when the program fails.
inline std::optional<Psnr> psnrOf(const QString& file, const QString& reference, int timeoutMs)
{
    QProcess p;
    p.setProgram("ffmpeg");
    p.setArguments({"-hide_banner", "-nostdin", "-i", file, "-i", reference, "-lavfi", "[0:v][1:v]psnr", "-f",
        "null", "-"});
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return parsePsnr(QString::fromUtf8(p.readAll()));
}

// The number of video packets (frames) in a file, counted by the ffprobe program without decoding;
// nullopt when it cannot be read.
inline std::optional<long long> videoFrameCount(const QString& file, int timeoutMs)
{
    QProcess p;
    p.setProgram("ffprobe");
    p.setArguments({"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
        "stream=nb_read_packets", "-of", "csv=p=0", file});
    p.start();
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const long long n = p.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

} // namespace tx::bench
