#include "editor/live_project.h"

namespace tx {

LiveProject& LiveProject::shared()
{
    static LiveProject* instance = new LiveProject();
    return *instance;
}

void LiveProject::set(const Project& project)
{
    Publisher publish;
    {
        std::lock_guard guard(lock_);
        project_ = project;
        generation_.fetch_add(1, std::memory_order_acq_rel);
        publish = publisher_;
    }
    // Outside the lock, so the publisher's own lock is never taken inside this one.
    if (publish)
        publish(project);
}

Project LiveProject::project() const
{
    std::lock_guard guard(lock_);
    return project_;
}

std::optional<Project> LiveProject::tryProject() const
{
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock())
        return std::nullopt;
    return project_;
}

void LiveProject::setPublisher(Publisher publisher)
{
    std::lock_guard guard(lock_);
    publisher_ = std::move(publisher);
}

} // namespace tx
