// The program's one session store, for the project being edited, in the support folder.
#pragma once

#include "model/project.h"
#include "model/session_store.h"

namespace tx {

struct Autosave {
    // Created on first use: folder AppFolders::support(), 0.75 s / 3 s, the keep rule below,
    // on the main scheduler and the system clock.
    static SessionStore<Project>& shared();

    // A stored project is worth restoring when any sequence (active or parked) holds a clip, or
    // when the media bin is not empty: a crash never loses parked work or an imported bin.
    static bool keep(const Project& project);
};

} // namespace tx
