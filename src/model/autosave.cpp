/*
 * Creates the session store for the edited project and supplies the rule by which it judges
 * whether a project holds anything worth keeping.
 */
#include "model/autosave.h"

#include "model/app_folders.h"
#include "model/error_log.h"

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
    // Checked before the dereference below; a project with empty tracks, an empty bin and no
    // parked sequences is not kept.
    if (!project.otherSequences)
        return false;
    return std::any_of(project.otherSequences->cbegin(), project.otherSequences->cend(),
        [](const SequenceStore& s) { return anyClip(s.tracks); });
}

std::unique_ptr<SessionStore<Project>> Autosave::make()
{
    return std::make_unique<SessionStore<Project>>(AppFolders::support(), Scheduler::main(), Clock::system(),
        0.75, 3.0, &Autosave::keep, &ErrorLog::shared());
}

} // namespace tx
