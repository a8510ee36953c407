// The pool of worker threads that every render of the image layer splits its tiles over.
// One shared pool for the process (several frames in flight share it); a caller of parallelFor
// works on its own job too, so nested or concurrent calls never wait on a busy pool.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

class WorkPool {
public:
    // threads: worker count besides the callers; 0 runs everything on the calling thread.
    explicit WorkPool(int threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // The process-wide pool, sized to the processors this process may run on, less one for the caller.
    static WorkPool& shared();

    int threadCount() const { return int(workers_.size()); }

    // Runs fn(0) … fn(count − 1), spread over the pool and the calling thread; returns when all
    // have finished. When an item throws, the items not yet started are skipped and the first
    // exception is thrown here, on the calling thread, once the others have finished.
    void parallelFor(int count, const std::function<void(int)>& fn);

private:
    struct Job;
    void workerLoop();
    static void runSome(Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace tx
