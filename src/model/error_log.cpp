#include "model/error_log.h"

#include "model/app_folders.h"
#include "model/crash_handler.h"
#include "model/memory_monitor.h"
#include "model/problem_report.h"
#include "model/serial_queue.h"
#include "model/termination_monitor.h"
#include "model/watchdog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tx {

// The log's serial worker: jobs run one at a time, in the order they were queued.
namespace {

// Writes all of data, retrying short writes and interruptions; gives up on any other error.
void writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

QString indented(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
}

} // namespace

ErrorLog::ErrorLog(Clock& clock, std::function<QString()> folder)
    : clock_(clock)
    , folder_(folder ? std::move(folder) : std::function<QString()>(&ErrorLog::folder))
    , q_(std::make_unique<SerialQueue>("tx.errorlog"))
    , startedAt_(clock.now())
{
}

ErrorLog::~ErrorLog()
{
    watchdog_.reset();
    memorySource_.reset();
    q_.reset(); // drains, then joins
    if (handle_ >= 0)
        ::close(handle_);
}

ErrorLog& ErrorLog::shared()
{
    // Deliberately leaked: entries may still be noted from other threads while the process ends.
    static ErrorLog* log = new ErrorLog();
    return *log;
}

QString ErrorLog::folder()
{
    const QString path = QDir(AppFolders::support()).filePath(QStringLiteral("Logs"));
    QDir().mkpath(path);
    return path;
}

QString ErrorLog::logFolder() const
{
    const QString path = folder_();
    QDir().mkpath(path);
    return path;
}

QString ErrorLog::filePath() const
{
    return QDir(logFolder()).filePath(fileName);
}

QString ErrorLog::timestamp(Clock::WallTime t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ErrorLog::rotatedName(Clock::WallTime t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const QString iso = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate).left(19);
    return QStringLiteral("Tavrix Log ") + QString(iso).replace(QLatin1Char(':'), QLatin1Char('-'))
        + QStringLiteral(".txt");
}

QString ErrorLog::formatEntry(
    const QString& stamp, const QString& level, const QString& message, const QString& detail)
{
    QString entry = QLatin1Char('[') + stamp + QStringLiteral("] ") + level.toUpper().leftJustified(6)
        + QStringLiteral("  ")
        // A line feed in the message is indented like one in the detail, so text that reaches a
        // message from outside (a file name) cannot pass for an entry of its own.
        + indented(message);
    if (!detail.isEmpty())
        entry += QStringLiteral("\n    ") + indented(detail);
    return entry;
}

void ErrorLog::note(const QString& level, const QString& message, const QString& detail)
{
    put(formatEntry(timestamp(clock_.wallNow()), level, message, detail));
}

void ErrorLog::put(const QString& entry)
{
    QByteArray bytes = entry.toUtf8();
    bytes.append('\n');
    q_->async([this, bytes = std::move(bytes)] {
        open();
        if (handle_ < 0)
            return; // lost; the next entry tries to open the file again
        writeAll(handle_, bytes);
        ::fdatasync(handle_);
    });
}

void ErrorLog::open()
{
    if (handle_ >= 0)
        return;
    const QString path = filePath();
    const QByteArray native = QFile::encodeName(path);
    struct stat st { };
    if (::stat(native.constData(), &st) == 0 && st.st_size > rotateAboveBytes) {
        // QFile::rename refuses to replace an existing file, so an older rotated log survives.
        QFile::rename(path, QDir(logFolder()).filePath(rotatedName(clock_.wallNow())));
    }
    handle_ = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (handle_ < 0)
        return;
    prune();
}

void ErrorLog::prune()
{
    const QString current = QFileInfo(filePath()).absoluteFilePath();
    // Regular files only: a folder or a link that happens to carry the name is not ours to delete.
    const QFileInfoList entries
        = QDir(logFolder())
              .entryInfoList({QStringLiteral("Tavrix Log*")},
                  QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::vector<std::pair<QFileInfo, QDateTime>> files;
    for (const QFileInfo& info : entries) {
        if (info.fileName().startsWith(QStringLiteral("Tavrix Log")))
            files.emplace_back(info, info.lastModified());
    }
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        if (!a.second.isValid())
            return false;
        if (!b.second.isValid())
            return true;
        return a.second > b.second;
    });
    for (std::size_t i = keepFiles; i < files.size(); ++i) {
        // The file being written is never pruned, even if its date says it is old.
        if (files[i].first.absoluteFilePath() != current)
            QFile::remove(files[i].first.absoluteFilePath());
    }
}

void ErrorLog::flush()
{
    if (q_)
        q_->sync([] {}); // on the log's own thread this returns at once
}

QString ErrorLog::doing() const
{
    std::lock_guard lock(doingLock_);
    return doing_;
}

void ErrorLog::setDoing(const QString& text)
{
    std::lock_guard lock(doingLock_);
    doing_ = text;
    if (mirrorDoing_)
        CrashHandler::setDoing(text.toUtf8());
}

ErrorLog::TimedStep::TimedStep(ErrorLog& log, const QString& label, double slowerThan)
    : log_(log)
    , label_(label)
    , slowerThan_(slowerThan)
    , started_(log.clock_.now())
{
    std::lock_guard lock(log_.doingLock_);
    before_ = log_.doing_;
    log_.doing_ = label;
    if (log_.mirrorDoing_)
        CrashHandler::setDoing(label.toUtf8());
}

ErrorLog::TimedStep::~TimedStep()
{
    log_.setDoing(before_);
    const double elapsed = log_.clock_.now() - started_;
    if (elapsed > slowerThan_)
        log_.note(QStringLiteral("slow"),
            QString::asprintf("%s took %.1f seconds", qUtf8Printable(label_), elapsed));
}

void ErrorLog::timeAsync(const QString& label, double slowerThan, const AsyncBody& body)
{
    auto step
        = std::make_shared<std::unique_ptr<TimedStep>>(std::make_unique<TimedStep>(*this, label, slowerThan));
    auto mutex = std::make_shared<std::mutex>();
    // Ending the step destroys it, which restores doing and notes a slow step; only once.
    auto end = [step, mutex] {
        std::unique_ptr<TimedStep> ending;
        {
            std::lock_guard lock(*mutex);
            ending = std::move(*step);
        }
    };
    try {
        body(end);
    } catch (...) {
        end();
        throw;
    }
}

QString ErrorLog::text(int lastLines) const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return noLogText;
    const QString all = QString::fromUtf8(file.readAll());
    const QStringList pieces = all.split(QLatin1Char('\n'));
    const int count = std::max(lastLines, 0);
    if (count < pieces.size())
        return pieces.mid(pieces.size() - count).join(QLatin1Char('\n'));
    return all;
}

ErrorLog::Revealer ErrorLog::defaultRevealer()
{
    return [](const QString& path, bool selectFile) {
        const QString folder = selectFile ? QFileInfo(path).absolutePath() : path;
        QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
    };
}

QString ErrorLog::report()
{
    return ProblemReport::report(ProblemReport::currentProject(), shared(), machineSummary());
}

QString ErrorLog::machineSummary()
{
    return ProblemReport::machineSummary();
}

QString ErrorLog::projectSummary()
{
    return ProblemReport::projectSummary(ProblemReport::currentProject());
}

void ErrorLog::reveal(const Revealer& show) const
{
    const QString path = filePath();
    if (QFileInfo::exists(path))
        show(path, true);
    else
        show(logFolder(), false);
}

QString ErrorLog::quitMessage(double secondsRunning)
{
    return QString::asprintf("Tavrix closed normally after %.0f minutes", secondsRunning / 60.0);
}

void ErrorLog::writeQuitEntry()
{
    note(QStringLiteral("quit"), quitMessage(clock_.now() - startedAt_));
    flush();
    // The watchdog must not post to the application object after it is gone; the teardown that
    // follows is not watched.
    if (watchdog_)
        watchdog_->stop();
    if (memorySource_)
        memorySource_->stop();
}

void ErrorLog::start(std::function<void()> beforeSignalQuit)
{
    static std::once_flag started;
    std::call_once(started, [&] {
        put(QStringLiteral("\n") + QString(78, QLatin1Char('=')));
        note(QStringLiteral("start"), QStringLiteral("Tavrix opened"), machineSummary());

        {
            std::lock_guard lock(doingLock_);
            mirrorDoing_ = true;
            CrashHandler::setDoing(doing_.toUtf8());
        }
        CrashHandler::install(*this);

        watchdog_ = std::make_unique<Watchdog>(*this, clock_);
        watchdog_->start();

        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { writeQuitEntry(); });
        TerminationMonitor::install(std::move(beforeSignalQuit));

        memorySource_ = std::make_unique<MemoryMonitor>(*this);
        memorySource_->start();
    });
}

} // namespace tx
