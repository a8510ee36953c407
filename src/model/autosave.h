// The program's session store, for the project being edited, in the support folder.
#pragma once

#include "model/project.h"
#include "model/session_store.h"

#include <memory>

namespace tx {

struct Autosave {
    // The store the program runs on: folder AppFolders::support(), 0.75 s / 3 s, the keep rule
    // below, the main scheduler, the system clock and the shared log. The composition root makes
    // one and hands it to the editor model; nothing else writes the support folder's session.
    static std::unique_ptr<SessionStore<Project>> make();

    // A stored project is worth restoring when any sequence (active or parked) holds a clip, or
    // when the media bin is not empty: a crash never loses parked work or an imported bin.
    static bool keep(const Project& project);
};

} // namespace tx
