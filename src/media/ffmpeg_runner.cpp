/*
 * Runs ffmpeg and turns its two output pipes into lines, progress and one final report. Standard
 * error gives the source duration and the kept log lines; standard output gives positions, which
 * are divided by that duration or by a set total. Both a failed launch and a finished process lead
 * to end(), which reports through the event loop.
 */
#include "media/ffmpeg_runner.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <sys/prctl.h>

namespace tx {

namespace {

// A decimal number in the C locale, the whole text.
std::optional<double> decimal(QStringView text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

FfmpegRunner::FfmpegRunner(QString program, QStringList arguments, std::function<void(double)> progress,
    std::function<void(const Result&)> finished, QObject* parent)
    : QObject(parent ? parent : QCoreApplication::instance())
    , program_(std::move(program))
    , arguments_(std::move(arguments))
    , progress_(std::move(progress))
    , finished_(std::move(finished))
{
    process_.setStandardInputFile(QProcess::nullDevice());
    connect(&process_, &QProcess::readyReadStandardError, this, &FfmpegRunner::readError);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &FfmpegRunner::readOutput);
    // A program that fails to launch raises no finished() signal, so it is reported here; a crash
    // does raise it and is left to the handler below.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(Result {false, process_.errorString(), false, {}});
    });
    connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Reads what is left in the pipes and ends both splitters first, so errorLines_ is
        // complete when it goes into the Result.
        readError();
        readOutput();
        takeErrorLines(errSplitter_.finish());
        takeOutputLines(outSplitter_.finish());
        end(Result {true, {}, status == QProcess::NormalExit && code == 0, errorLines_});
    });
}

FfmpegRunner::~FfmpegRunner()
{
    // waitForFinished() can raise finished() from in here; end() then returns at once.
    ended_ = true; // no callback from inside the destructor
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void FfmpegRunner::start()
{
    // The modifier runs in the child between fork and exec. Linux ties this signal to the thread
    // that started the child, so that thread has to last as long as the run.
    if (diesWithParent_)
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(program_, arguments_, QIODevice::ReadOnly);
}

void FfmpegRunner::stop()
{
    if (process_.state() != QProcess::NotRunning)
        process_.kill();
}

void FfmpegRunner::readError()
{
    takeErrorLines(errSplitter_.push(process_.readAllStandardError()));
}

void FfmpegRunner::readOutput()
{
    takeOutputLines(outSplitter_.push(process_.readAllStandardOutput()));
}

void FfmpegRunner::takeErrorLines(const QStringList& lines)
{
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // 0 stands for not yet known, so the first usable Duration line counts.
        if (duration_ == 0)
            if (const auto d = parseDuration(line))
                duration_ = *d;
        errorLines_.append(line);
        if (errorLines_.size() > keptErrorLines)
            errorLines_.removeFirst();
    }
}

void FfmpegRunner::takeOutputLines(const QStringList& lines)
{
    for (const QString& line : lines) {
        const auto us = parseOutTime(line);
        if (!us)
            continue;
        if (const auto f = fraction(*us, total_.value_or(duration_)); f && progress_)
            progress_(*f);
    }
}

void FfmpegRunner::end(Result result)
{
    if (ended_)
        return;
    ended_ = true;
    // The runner is the timer's context, so a report still pending when it is destroyed is
    // dropped. deleteLater() comes last, so the callback can still use the runner.
    QTimer::singleShot(0, this, [this, result = std::move(result)] {
        if (finished_)
            finished_(result);
        if (autoDelete_)
            deleteLater();
    });
}

std::optional<double> FfmpegRunner::parseDuration(const QString& line)
{
    static const QString key = QStringLiteral("Duration: ");
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return std::nullopt;
    // "01:02:03.50" is 11 characters; "N/A" leaves no numbers and gives none.
    const QString text = line.mid(at + key.size(), 11);
    QList<double> numbers;
    for (const QString& piece : text.split(u':', Qt::SkipEmptyParts))
        if (const auto v = decimal(piece))
            numbers.append(*v);
    if (numbers.size() != 3)
        return std::nullopt;
    return numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
}

std::optional<double> FfmpegRunner::parseOutTime(const QString& line)
{
    if (!line.startsWith(u"out_time_us=") && !line.startsWith(u"out_time_ms="))
        return std::nullopt;
    const QStringList pieces = line.split(u'=', Qt::SkipEmptyParts);
    return decimal(pieces.size() > 1 ? QStringView(pieces.last()) : QStringView());
}

std::optional<double> FfmpegRunner::fraction(double outTimeMicros, double durationSeconds)
{
    if (!(outTimeMicros > 0) || !(durationSeconds > 0))
        return std::nullopt;
    // 30000000 over 60 seconds gives 0.5; the cap keeps 1.0 for the caller to report.
    return std::min(outTimeMicros / 1e6 / durationSeconds, 0.99);
}

QString FfmpegRunner::lastUsefulLine(const QStringList& lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!it->isEmpty() && !it->startsWith(u"Press"))
            return *it;
    return {};
}

} // namespace tx
