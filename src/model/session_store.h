// Crash-recovery copy of the value being edited. The editor notes every change; writes are
// debounced (`delay` after the latest change, never later than `maxDelay` after the first unwritten
// one) and land atomically in `folder` on a serial worker thread: "session.tavrix" holds the value
// (coded without whitespace when T can: JsonStyle::sortedCompact), "session-info.json" the meta
// record. load() reads them back, falling back to the older single file "autosave.tavrix"; every
// style of text reads back, and a file above T::fileLimit is refused before it is read.
// The meta record carries a digest of the value bytes it was written with; a pair that does not
// match (the process died between the two writes, or the meta write failed) restores as an unsaved
// document of no file, so the edits are offered for saving and never written over another file.
// When the value cannot be written the meta file is left alone, so the older pair stays whole.
//
// Failures are never silent: the first failure of each kind (SessionFailure) goes to the log, and
// the first of the process is handed to onFailure on the scheduler's thread (held until one is
// set), for the user to hear of it once. A folder or other non-file in place of a session file is
// set aside ("<name>.in-the-way") before the store reads or writes it, and logged.
//
// Threads: every member is called on the main thread, except load(), which any thread may call;
// the timer runs on the main thread too (through the injected Scheduler). A due state crosses to
// the serial worker as a value (a copy of T shares its data, so the hand-off costs a few reference
// counts) and is encoded and written there; the main thread never encodes. The worker holds at most
// one state waiting besides the one it is writing: a newer hand-off replaces a waiting one, which is
// then never written. flush() waits for the writes handed over, load() for the worker;
// loadLater() reads on it, and a store released meanwhile stops that read, so quitting during a
// long restore does not wait for it. At construction the worker first deletes the temporary files
// of writes that a killed process left behind in the folder and sets aside what is in the way.
//
// T is a value type with operator== and static `encode(const T&, JsonStyle) -> optional<QByteArray>`
// and `decode(const QByteArray&) -> optional<T>` (Project has both); a T that also has
// `encodeTo(const T&, put, JsonStyle) -> bool` (Project does) is streamed to the file as it is
// encoded, and one with `fileLimit` has its files read only up to that size.
#pragma once

#include "model/error_log.h"
#include "model/json_style.h"
#include "model/serial_queue.h"
#include "model/session_failure.h"
#include "model/session_meta.h"
#include "model/watchdog.h"
#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"
#include "platform/sys/scheduler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace tx {

template <class T> class SessionStore {
public:
    using Keep = std::function<bool(const T&)>;
    using Meta = SessionMeta;

    struct Restored {
        T project;
        QUrl fileURL; // empty when the state belonged to no document
        bool dirty = true;
    };

    static constexpr const char* valueFileName = "session.tavrix";
    static constexpr const char* metaFileName = "session-info.json";
    static constexpr const char* legacyFileName = "autosave.tavrix";
    // What a non-file in place of a session file is renamed to ("-2", "-3", ... when taken).
    static inline const QString inTheWaySuffix = QStringLiteral(".in-the-way");

    // How the worker writes a file: SafeFile::writeStreamed, unless a test injects a failing disk.
    using FileWriter = std::function<SafeFile::Write(
        const QString& path, const std::function<bool(const SafeFile::Put& put)>& produce)>;
    using OnFailure = std::function<void(const SessionFailure& failure)>;

    // Creates the folder (failures ignored) and queues the sweep of stale temporary files and of
    // non-files in the way. An empty keep accepts every value. log: where failures are written
    // (null: nowhere); it must outlive the store.
    explicit SessionStore(QString folder, Scheduler& scheduler = Scheduler::main(),
        Clock& clock = Clock::system(), double delay = 0.75, double maxDelay = 3.0, Keep keep = {},
        ErrorLog* log = nullptr)
        : folder_(std::move(folder))
        , scheduler_(scheduler)
        , clock_(clock)
        , delay_(delay)
        , maxDelay_(maxDelay)
        , keep_(std::move(keep))
    {
        worker_->log = log;
        worker_->writer = &SafeFile::writeStreamed;
        worker_->scheduler = &scheduler_;
        worker_->owner = alive_;
        worker_->store = this;
        QDir().mkpath(folder_);
        io_.async([worker = worker_, folder = folder_] {
            SafeFile::removeTemporaries(folder,
                {QLatin1String(valueFileName), QLatin1String(metaFileName), QLatin1String(legacyFileName)});
            for (const char* name : {valueFileName, metaFileName})
                worker->clearWay(folder + QLatin1Char('/') + QLatin1String(name));
        });
    }

    // A scheduled write is cancelled (a released store is never written by a late timer); writes
    // already handed to the worker still finish.
    ~SessionStore()
    {
        if (timer_)
            scheduler_.cancel(timer_);
        alive_.reset(); // a failure or a load the worker posts from now on finds the store gone
        closing_ = true; // a load still reading stops, so the worker is joined at once
    }

    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    const QString& folder() const { return folder_; }
    double delay() const { return delay_; }
    double maxDelay() const { return maxDelay_; }
    void setDelay(double seconds) { delay_ = seconds; }
    void setMaxDelay(double seconds) { maxDelay_ = seconds; }
    // States handed to the writer in this process; the latest is stored in the meta file.
    std::int64_t seq() const { return seq_; }
    bool hasPending() const { return pending_.has_value(); }
    Scheduler& scheduler() const { return scheduler_; }

    // Called with the first failure of the process, on the scheduler's thread; one that happened
    // before this is set is handed over at once.
    void setOnFailure(OnFailure tell)
    {
        onFailure_ = std::move(tell);
        if (onFailure_ && heldFailure_)
            onFailure_(*std::exchange(heldFailure_, std::nullopt));
    }
    // The first failure of the process, while no onFailure took it.
    const std::optional<SessionFailure>& heldFailure() const { return heldFailure_; }
    // Tests: a disk that fails. Before the first note.
    void setFileWriter(FileWriter writer)
    {
        io_.sync([this, &writer] { worker_->writer = std::move(writer); });
    }

    // Whether a stored state may be there to load: a file at either name. Cheap; any thread.
    bool mayHoldState() const
    {
        return SafeFile::inspect(file(valueFileName)) != SafeFile::Status::missing
            || SafeFile::inspect(file(legacyFileName)) != SafeFile::Status::missing;
    }

    // Remembers this state and schedules its write.
    void note(const T& value, const QUrl& fileURL, bool dirty)
    {
        State state {value, pathOf(fileURL), dirty};
        // Comparing whole values only when idle keeps bursts cheap.
        if (onDisk_ && !pending_ && *onDisk_ == state)
            return;
        pending_ = std::move(state);
        const double now = clock_.now();
        if (!firstPending_)
            firstPending_ = now;
        const double elapsed = now - *firstPending_;
        const double wait = std::max(0.0, std::min(delay_, maxDelay_ - elapsed));
        if (timer_)
            scheduler_.cancel(timer_);
        timer_ = scheduler_.after(wait, [this] {
            timer_ = 0; // fired: its handle is spent
            writePending(false);
        });
    }

    // Writes the pending state now and returns when every write handed over is on disk.
    void flush() { writePending(true); }

    // Declares this state to be what is stored already; drops any pending write.
    void adopt(const T& value, const QUrl& fileURL, bool dirty)
    {
        cancelTimer();
        pending_.reset();
        firstPending_.reset();
        onDisk_ = State {value, pathOf(fileURL), dirty};
    }

    // Reads back the stored state after this process's queued writes have landed. Any thread: on
    // the main thread it blocks for the decoding, which loadLater() does not.
    std::optional<Restored> load()
    {
        io_.sync([] {});
        if (StoredValue stored = readValue(file(valueFileName), closing_, worker_->log); stored.value) {
            if (!accepts(*stored.value))
                return std::nullopt; // the older file is not consulted
            Restored out {std::move(*stored.value), QUrl(), true};
            const SafeFile::Read metaFile = SafeFile::read(file(metaFileName), metaLimit);
            if (metaFile.ok())
                if (auto meta = Meta::decode(metaFile.data); meta && meta->describesDigest(stored.digest)) {
                    if (meta->fileURL)
                        out.fileURL = QUrl::fromLocalFile(*meta->fileURL);
                    out.dirty = meta->dirty;
                }
            return out;
        }
        StoredValue legacy = readValue(file(legacyFileName), closing_, worker_->log);
        if (!legacy.value || !accepts(*legacy.value))
            return std::nullopt;
        return Restored {std::move(*legacy.value), QUrl(), true};
    }

    // load() on the worker, after the writes queued before it, without the main thread waiting:
    // `then` runs there too with the result (work on it that should not take the main thread;
    // what it returns is what `done` gets), and `done` gets that on the scheduler's thread, unless
    // the store is gone by then.
    template <class Then, class Done> void loadLater(Then then, Done done)
    {
        io_.async([this, owner = std::weak_ptr<bool>(alive_), then = std::move(then),
                      done = std::move(done)]() mutable {
            auto result = then(load()); // on the worker, so load()'s wait is for earlier jobs only
            scheduler_.post(
                [owner = std::move(owner), done = std::move(done), result = std::move(result)]() mutable {
                    if (!owner.expired())
                        done(std::move(result));
                });
        });
    }

    // The step shared by the timer (wait false) and flush() (wait true): hands the pending state
    // to the worker. flush() then waits until it is on disk.
    void writePending(bool wait)
    {
        const MainActivity activity("handing the session autosave to its writer");
        cancelTimer();
        if (pending_) {
            State state = std::move(*pending_);
            pending_.reset();
            firstPending_.reset();
            ++seq_;
            Meta meta {state.path, state.dirty, referenceSeconds(clock_.wallNow()), seq_, std::nullopt};
            // Counted as stored from here: a state that cannot be encoded is dropped on the worker,
            // and noting it again is not worth a second failed attempt.
            onDisk_ = state;
            handOff(std::move(state.value), std::move(meta));
        }
        // Only writes are waited for: with none handed over in this process, a start-up's load still
        // reading (a quit during the restore) is not.
        if (wait && seq_ > 0) {
            const MainActivity waiting("waiting for the session autosave to be written");
            io_.sync([] {});
        }
    }

private:
    struct State {
        T value;
        std::optional<QString> path;
        bool dirty = true;
        friend bool operator==(const State&, const State&) = default;
    };

    // The worker's side: the state waiting for it and what it reports with. Shared with the queued
    // jobs, which may run after the store's other members are gone (the queue is destroyed first
    // and finishes its jobs); `lock` guards next and queued, the rest is the worker's alone once
    // the constructor has queued its first job.
    struct Worker {
        std::mutex lock;
        std::optional<std::pair<T, Meta>> next;
        bool queued = false; // a write job is queued that will take `next`

        ErrorLog* log = nullptr;
        FileWriter writer;
        std::set<SessionFailure::Kind> logged; // the kinds written to the log so far
        Scheduler* scheduler = nullptr;
        std::weak_ptr<bool> owner; // expired once the store is gone
        SessionStore* store = nullptr; // reached on the scheduler's thread while owner lives

        // Worker thread: logs the first failure of its kind and hands it to the main thread.
        void failed(SessionFailure failure)
        {
            if (logged.insert(failure.kind).second && log)
                log->error(failure.logMessage(), failure.logDetail());
            scheduler->post([owner = owner, store = store, failure = std::move(failure)] {
                if (!owner.expired())
                    store->failed(failure);
            });
        }

        // Worker thread: a folder, FIFO or other non-file at `path` is renamed out of the way, so
        // that the session can be written there; one that cannot be is a failure. True when the
        // path is free for a file.
        bool clearWay(const QString& path)
        {
            if (SafeFile::inspect(path) != SafeFile::Status::notRegular)
                return true;
            const QString aside = SafeFile::setAside(path, path + inTheWaySuffix);
            if (aside.isEmpty()) {
                failed({SessionFailure::Kind::inTheWay, path, QString::fromLocal8Bit(std::strerror(errno))});
                return false;
            }
            if (log)
                log->note(QStringLiteral("info"),
                    QStringLiteral("The session autosave set aside %1, which wasn't a regular file")
                        .arg(QFileInfo(path).fileName()),
                    QDir::toNativeSeparators(aside));
            return true;
        }
    };

    void handOff(T value, Meta meta)
    {
        bool queue = false;
        {
            std::lock_guard guard(worker_->lock);
            // A state still waiting is superseded: only the newest is encoded, and the older one is
            // let go of here rather than queued, so a stalled writer never piles states up.
            worker_->next.emplace(std::move(value), std::move(meta));
            queue = !std::exchange(worker_->queued, true);
        }
        if (!queue)
            return;
        io_.async([worker = worker_, valuePath = file(valueFileName), metaPath = file(metaFileName)] {
            std::optional<std::pair<T, Meta>> next;
            {
                std::lock_guard guard(worker->lock);
                next = std::exchange(worker->next, std::nullopt);
                worker->queued = false;
            }
            if (next)
                writeState(*worker, next->first, std::move(next->second), valuePath, metaPath);
        });
    }

    // Main thread: a failure the worker reported.
    void failed(const SessionFailure& failure)
    {
        if (told_)
            return;
        told_ = true;
        if (onFailure_)
            onFailure_(failure);
        else
            heldFailure_ = failure;
    }

    // A value read back, and the digest of the bytes it was read from (as Meta::digest).
    struct StoredValue {
        std::optional<T> value;
        QString digest;
    };

    // Reads and decodes one value file; a T that can decode a text read a piece at a time
    // (`decodeFrom`, as Project does) is decoded as it is read, so the whole text is never held,
    // and stops (reads as nothing) once `stop` is raised.
    // A stored value that is there but refused unread (too large, not a regular file, unreadable)
    // is logged, so that a session that did not come back says why.
    static void noteRefused(ErrorLog* log, const QString& path, SafeFile::Status status, const QString& error)
    {
        if (!log || status == SafeFile::Status::ok || status == SafeFile::Status::missing)
            return;
        log->note(QStringLiteral("info"),
            QStringLiteral("The session autosave didn't read %1: %2")
                .arg(QFileInfo(path).fileName(), error.isEmpty() ? SafeFile::describe(status) : error),
            QStringLiteral("%1 (%2 bytes; the limit is %3)")
                .arg(QDir::toNativeSeparators(path))
                .arg(QFileInfo(path).size())
                .arg(valueLimit()));
    }

    static StoredValue readValue(const QString& path, const std::atomic<bool>& stop, ErrorLog* log)
    {
        StoredValue out;
        if constexpr (requires { T::decodeFrom(std::function<qsizetype(char*, qsizetype)> {}); }) {
            SafeFile::Source source(path, valueLimit());
            if (source.status() != SafeFile::Status::ok) {
                noteRefused(log, path, source.status(), source.error());
                return out;
            }
            QCryptographicHash digest(QCryptographicHash::Sha256);
            out.value = T::decodeFrom([&source, &digest, &stop](char* buffer, qsizetype size) {
                const qsizetype n = stop.load(std::memory_order_relaxed) ? 0 : source.read(buffer, size);
                digest.addData(QByteArrayView(buffer, n));
                return n;
            });
            if (source.status() != SafeFile::Status::ok || stop) // cut short: what was read is not it
                out.value.reset();
            out.digest = QString::fromLatin1(digest.result().toHex());
        } else {
            const SafeFile::Read file = SafeFile::read(path, valueLimit());
            if (!file.ok()) {
                noteRefused(log, path, file.status, file.error);
                return out;
            }
            out.value = T::decode(file.data);
            out.digest = Meta::digest(file.data);
        }
        return out;
    }

    static std::int64_t valueLimit()
    {
        if constexpr (requires { T::fileLimit; })
            return T::fileLimit;
        else
            return SafeFile::noLimit;
    }
    static constexpr std::int64_t metaLimit = 64 * 1024;

    // Worker thread. The meta record is written only once the value file is: a value that cannot
    // be encoded or written leaves the stored pair as it was. A T that can hand its text on a piece
    // at a time (`encodeTo`, as Project does) is written to the file as it is encoded, so the whole
    // text is never held: for a track of hundreds of thousands of clips it is larger than the value
    // itself.
    static void writeState(
        Worker& worker, const T& value, Meta meta, const QString& valuePath, const QString& metaPath)
    {
        if (!worker.clearWay(valuePath))
            return;
        QCryptographicHash digest(QCryptographicHash::Sha256);
        bool encoded = true;
        bool putFailed = false; // the disk refused a piece, which stops the encoding too
        const auto putPiece = [&digest, &putFailed](const SafeFile::Put& put, QByteArrayView piece) {
            digest.addData(piece);
            putFailed = !put(piece);
            return !putFailed;
        };
        SafeFile::Write written;
        if constexpr (requires { T::encodeTo(value, SafeFile::Put {}, JsonStyle::sortedCompact); }) {
            written = worker.writer(valuePath, [&](const SafeFile::Put& put) {
                encoded = T::encodeTo(
                    value, [&](QByteArrayView piece) { return putPiece(put, piece); },
                    JsonStyle::sortedCompact);
                return encoded;
            });
        } else {
            const auto valueBytes = T::encode(value, JsonStyle::sortedCompact);
            encoded = valueBytes.has_value();
            if (encoded)
                written = worker.writer(valuePath,
                    [&](const SafeFile::Put& put) { return putPiece(put, QByteArrayView(*valueBytes)); });
        }
        if (!written.ok) {
            if (!encoded && !putFailed)
                worker.failed({SessionFailure::Kind::encode, valuePath,
                    QStringLiteral("a value in it is not a finite number")});
            else
                worker.failed({SessionFailure::Kind::valueWrite, valuePath, written.error});
            return;
        }
        meta.valueSHA256 = QString::fromLatin1(digest.result().toHex()); // as Meta::digest
        const auto metaBytes = Meta::encode(meta);
        if (!metaBytes || !worker.clearWay(metaPath))
            return;
        const SafeFile::Write metaWritten
            = worker.writer(metaPath, [&metaBytes](const SafeFile::Put& put) { return put(*metaBytes); });
        if (!metaWritten.ok)
            worker.failed({SessionFailure::Kind::metaWrite, metaPath, metaWritten.error});
    }

    static std::optional<QString> pathOf(const QUrl& url)
    {
        if (url.isEmpty())
            return std::nullopt;
        return url.isLocalFile() ? url.toLocalFile() : url.path();
    }

    // Seconds since 2001-01-01 00:00:00 UTC, the reference date of the stored format.
    static double referenceSeconds(Clock::WallTime t)
    {
        using namespace std::chrono;
        return duration<double>(t.time_since_epoch()).count() - 978307200.0;
    }

    QString file(const char* name) const { return folder_ + QLatin1Char('/') + QLatin1String(name); }
    bool accepts(const T& value) const { return !keep_ || keep_(value); }

    void cancelTimer()
    {
        if (timer_)
            scheduler_.cancel(timer_);
        timer_ = 0;
    }

    QString folder_;
    Scheduler& scheduler_;
    Clock& clock_;
    double delay_;
    double maxDelay_;
    Keep keep_;
    std::optional<State> pending_;
    std::optional<double> firstPending_; // Clock::now() seconds
    Scheduler::Handle timer_ = 0;
    std::optional<State> onDisk_;
    std::int64_t seq_ = 0;
    OnFailure onFailure_;
    std::optional<SessionFailure> heldFailure_;
    bool told_ = false; // the first failure was handed on (or is held)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::atomic<bool> closing_ {false}; // the store is going: a load in progress stops
    std::shared_ptr<Worker> worker_ = std::make_shared<Worker>();
    // Declared last: destroyed first, so queued writes finish while the rest is still alive.
    SerialQueue io_ {"Tavrix.session"};
};

} // namespace tx
