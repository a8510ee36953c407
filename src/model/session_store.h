// Crash-recovery copy of the value being edited. The editor notes every change; writes are
// debounced (`delay` after the latest change, never later than `maxDelay` after the first unwritten
// one) and land atomically in `folder` on a serial worker thread: "session.tavrix" holds the value,
// "session-info.json" the meta record. load() reads them back at start-up, falling back to the older
// single file "autosave.tavrix". Failures are silent: an autosave never troubles the user.
// The meta record carries a digest of the value bytes it was written with; a pair that does not
// match (the process died between the two writes, or one write failed) restores as an unsaved
// document of no file, so the edits are offered for saving and never written over another file.
//
// Threads: every member is called on the main thread; the timer runs there too (through the
// injected Scheduler). A due state crosses to the serial worker as a value (a copy of T shares its
// data, so the hand-off costs a few reference counts) and is encoded and written there; the main
// thread never encodes. The worker holds at most one state waiting besides the one it is writing:
// a newer hand-off replaces a waiting one, which is then never written. flush() and load() wait for
// the worker. At construction the worker first deletes the temporary files of writes that a killed
// process left behind in the folder.
//
// T is a value type with operator== and static `encode(const T&, JsonStyle) -> optional<QByteArray>`
// and `decode(const QByteArray&) -> optional<T>` (Project has both); a T that also has
// `encodeTo(const T&, put) -> bool` (Project does) is streamed to the file as it is encoded.
#pragma once

#include "model/atomic_file.h"
#include "model/json_style.h"
#include "model/serial_queue.h"
#include "model/session_meta.h"
#include "model/session_temporaries.h"
#include "model/watchdog.h"
#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"
#include "platform/sys/scheduler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDir>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

    // Creates the folder (failures ignored) and queues the sweep of stale temporary files. An
    // empty keep accepts every value.
    explicit SessionStore(QString folder, Scheduler& scheduler = Scheduler::main(),
        Clock& clock = Clock::system(), double delay = 0.75, double maxDelay = 3.0, Keep keep = {})
        : folder_(std::move(folder))
        , scheduler_(scheduler)
        , clock_(clock)
        , delay_(delay)
        , maxDelay_(maxDelay)
        , keep_(std::move(keep))
    {
        QDir().mkpath(folder_);
        io_.async([folder = folder_] {
            SessionTemporaries::removeStale(folder, {valueFileName, metaFileName, legacyFileName});
        });
    }

    // A scheduled write is cancelled (a released store is never written by a late timer); writes
    // already handed to the worker still finish.
    ~SessionStore()
    {
        if (timer_)
            scheduler_.cancel(timer_);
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

    // Writes the pending state now and returns when every queued write is on disk.
    void flush() { writePending(true); }

    // Declares this state to be what is stored already; drops any pending write.
    void adopt(const T& value, const QUrl& fileURL, bool dirty)
    {
        cancelTimer();
        pending_.reset();
        firstPending_.reset();
        onDisk_ = State {value, pathOf(fileURL), dirty};
    }

    // Reads back the stored state after this process's queued writes have landed.
    std::optional<Restored> load()
    {
        io_.sync([] {});
        if (auto bytes = AtomicFile::read(file(valueFileName))) {
            if (auto value = T::decode(*bytes)) {
                if (!accepts(*value))
                    return std::nullopt; // the older file is not consulted
                Restored out {std::move(*value), QUrl(), true};
                if (auto metaBytes = AtomicFile::read(file(metaFileName)))
                    if (auto meta = Meta::decode(*metaBytes); meta && meta->describes(*bytes)) {
                        if (meta->fileURL)
                            out.fileURL = QUrl::fromLocalFile(*meta->fileURL);
                        out.dirty = meta->dirty;
                    }
                return out;
            }
        }
        auto bytes = AtomicFile::read(file(legacyFileName));
        if (!bytes)
            return std::nullopt;
        auto value = T::decode(*bytes);
        if (!value || !accepts(*value))
            return std::nullopt;
        return Restored {std::move(*value), QUrl(), true};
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
        if (wait) {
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

    // The state waiting for the worker; shared with the queued write job, which may run after the
    // store's other members are gone (the queue is destroyed first and finishes its jobs).
    struct Waiting {
        std::mutex lock;
        std::optional<std::pair<T, Meta>> next;
        bool queued = false; // a write job is queued that will take `next`
    };

    void handOff(T value, Meta meta)
    {
        bool queue = false;
        {
            std::lock_guard guard(waiting_->lock);
            // A state still waiting is superseded: only the newest is encoded, and the older one is
            // let go of here rather than queued, so a stalled writer never piles states up.
            waiting_->next.emplace(std::move(value), std::move(meta));
            queue = !std::exchange(waiting_->queued, true);
        }
        if (!queue)
            return;
        io_.async([waiting = waiting_, valuePath = file(valueFileName), metaPath = file(metaFileName)] {
            std::optional<std::pair<T, Meta>> next;
            {
                std::lock_guard guard(waiting->lock);
                next = std::exchange(waiting->next, std::nullopt);
                waiting->queued = false;
            }
            if (next)
                writeState(next->first, std::move(next->second), valuePath, metaPath);
        });
    }

    // Worker thread. A failed value write does not stop the meta write; the digest then no longer
    // matches the value on disk. A value that cannot be encoded writes neither file. A T that can
    // hand its text on a piece at a time (`encodeTo`, as Project does) is written to the file as it
    // is encoded, so the whole text is never held: for a track of hundreds of thousands of clips it
    // is larger than the value itself.
    static void writeState(const T& value, Meta meta, const QString& valuePath, const QString& metaPath)
    {
        if constexpr (requires { T::encodeTo(value, SafeFile::Put {}); }) {
            QCryptographicHash digest(QCryptographicHash::Sha256);
            std::optional<bool> encoded;
            SafeFile::writeStreamed(valuePath, [&value, &digest, &encoded](const SafeFile::Put& put) {
                // Encoding goes on when the file fails, so that the digest names the whole value.
                encoded = T::encodeTo(value, [&digest, &put](QByteArrayView piece) {
                    digest.addData(piece);
                    put(piece);
                    return true;
                });
                return *encoded;
            });
            if (!encoded) // no file could be made to write to
                encoded = T::encodeTo(value, [&digest](QByteArrayView piece) {
                    digest.addData(piece);
                    return true;
                });
            if (!*encoded)
                return;
            meta.valueSHA256 = QString::fromLatin1(digest.result().toHex()); // as Meta::digest
        } else {
            const auto valueBytes = T::encode(value, JsonStyle::sortedPretty);
            if (!valueBytes)
                return;
            meta.valueSHA256 = Meta::digest(*valueBytes);
            const auto metaBytes = Meta::encode(meta);
            if (!metaBytes)
                return;
            AtomicFile::write(valuePath, *valueBytes);
            AtomicFile::write(metaPath, *metaBytes);
            return;
        }
        if (const auto metaBytes = Meta::encode(meta))
            AtomicFile::write(metaPath, *metaBytes);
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
    std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
    // Declared last: destroyed first, so queued writes finish while the rest is still alive.
    SerialQueue io_ {"Tavrix.session"};
};

} // namespace tx
