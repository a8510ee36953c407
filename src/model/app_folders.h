// Where the program keeps its own files in the user's account: the support folder (session
// autosave, "Logs", presets, themes, …), the caches folder and the real support folder that
// ignores the TX_SUPPORT_DIR override. Nothing is cached: every call works the folder out again
// from the environment and the file system, so these may be called from any thread.
#pragma once

#include <QString>

namespace tx {

struct AppFolders {
    // Folder name for new installations.
    static inline const QString name = QStringLiteral("KLMR Tavrix");
    // Older folder name, still used where only such a folder exists.
    static inline const QString legacyName = QStringLiteral("Kalmora Tavrix");
    // Environment variable that replaces the support folder; caches then go to its "Caches".
    static inline const char* const overrideVariable = "TX_SUPPORT_DIR";

    // The program's folder inside base: base/"KLMR Tavrix" if anything exists there, else
    // base/"Kalmora Tavrix" if anything exists there, else base/"KLMR Tavrix". Creates nothing.
    static QString named(const QString& base);

    // The program's folder in the XDG data folder (~/.local/share), never redirected by
    // TX_SUPPORT_DIR. Creates nothing.
    static QString realSupport();

    // TX_SUPPORT_DIR when set and not empty, else realSupport(); created if missing (failures
    // ignored).
    static QString support();

    // TX_SUPPORT_DIR/"Caches" when the override is set, else the program's folder in the XDG cache
    // folder (~/.cache); created if missing (failures ignored).
    static QString caches();
};

} // namespace tx
