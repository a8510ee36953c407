#include "model/autosave.h"

#include "model/app_folders.h"

#include <algorithm>

namespace tx {

namespace {
bool anyClip(const QList<Track>& tracks)
{
    return std::any_of(tracks.cbegin(), tracks.cend(), [](const Track& t) { return !t.clips.isEmpty(); });
}
} // namespace

bool Autosave::keep(const Project& project)
{
    if (anyClip(project.tracks) || !project.media.isEmpty())
        return true;
    if (!project.otherSequences)
        return false;
    return std::any_of(project.otherSequences->cbegin(), project.otherSequences->cend(),
        [](const SequenceStore& s) { return anyClip(s.tracks); });
}

SessionStore<Project>& Autosave::shared()
{
    static SessionStore<Project> store(
        AppFolders::support(), Scheduler::main(), Clock::system(), 0.75, 3.0, &Autosave::keep);
    return store;
}

} // namespace tx
