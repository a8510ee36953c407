#include "editor/live_project.h"

#include <QtGlobal>

namespace tx {

LiveProject::LiveProject()
    : project_(std::make_shared<const Project>())
    , routes_(std::make_shared<const Routes>())
{
}

LiveProject::~LiveProject() = default;

LiveProject& LiveProject::shared()
{
    static LiveProject* instance = new LiveProject();
    return *instance;
}

void LiveProject::checkWriter()
{
    // Two writers would reintroduce the race this class exists to avoid: the first writer's
    // thread is the only one allowed afterwards.
    if (writer_ == std::thread::id())
        writer_ = std::this_thread::get_id();
    if (writer_ != std::this_thread::get_id())
        qFatal("LiveProject written from a second thread");
}

void LiveProject::set(const Project& project)
{
    set(std::make_shared<const Project>(project));
}

void LiveProject::set(Snapshot project)
{
    if (!project)
        return;
    checkWriter();
    Snapshot old;
    {
        std::lock_guard guard(lock_);
        old = std::exchange(project_, project);
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    retire(std::move(old));
    // Outside the lock, so the publisher's own lock is never taken inside this one.
    if (publisher_)
        publisher_(*project);
}

void LiveProject::setRoutes(Routes routes)
{
    checkWriter();
    auto next = std::make_shared<const Routes>(std::move(routes));
    RoutesSnapshot old;
    {
        std::lock_guard guard(lock_);
        old = std::exchange(routes_, std::move(next));
    }
    retire(std::move(old));
}

void LiveProject::retire(std::shared_ptr<const void> value)
{
    if (value)
        retired_.push_back(std::move(value));
    collect();
}

std::size_t LiveProject::collect()
{
    // A retired value can no longer be taken by a reader (readers only copy the current one), so
    // a count of 1 means the list holds the last reference and it is freed here, on this thread.
    // A reader dropping its copy later only ever brings the count down to 1, never to 0.
    std::erase_if(retired_, [](const std::shared_ptr<const void>& v) { return v.use_count() == 1; });
    return retired_.size();
}

LiveProject::Snapshot LiveProject::current() const
{
    std::lock_guard guard(lock_);
    return project_;
}

LiveProject::RoutesSnapshot LiveProject::routes() const
{
    std::lock_guard guard(lock_);
    return routes_;
}

LiveProject::Snapshot LiveProject::tryCurrent() const
{
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock())
        return nullptr;
    return project_;
}

LiveProject::RoutesSnapshot LiveProject::tryRoutes() const
{
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock())
        return nullptr;
    return routes_;
}

void LiveProject::setPublisher(Publisher publisher)
{
    publisher_ = std::move(publisher);
}

} // namespace tx
