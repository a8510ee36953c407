/*
 * Runs work on an owned thread and stops it cooperatively: stop_ is only a flag, which the work
 * must poll.
 */
#include "platform/sys/long_job.h"

#include <pthread.h>

namespace tx {

LongJob::~LongJob()
{
    requestStop();
    join();
}

void LongJob::start(Work work, const char* threadName)
{
    if (thread_.joinable()) {
        requestStop();
        thread_.join();
    }
    // Cleared only after the old thread is joined, or that job could miss its stop.
    stop_.store(false);
    thread_ = std::thread([this, work = std::move(work)] { work(stop_); });
    if (threadName)
        pthread_setname_np(thread_.native_handle(), threadName);
}

void LongJob::join()
{
    if (!thread_.joinable())
        return;
    // Its own work ending its owner cannot wait for itself.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

} // namespace tx
