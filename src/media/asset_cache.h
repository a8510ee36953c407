// The one asset object per media file for the process: the import probes through it and the
// composition builder opens media through it, so a file that is imported, thumbnailed and placed
// is opened once. Never fails: a missing or unreadable file still gives an asset whose load fails.
// Any thread.
#pragma once

#include <QString>
#include <memory>

namespace tx {

class Asset;

struct AssetCache {
    // Keyed by the absolute, cleaned path.
    static std::shared_ptr<Asset> asset(const QString& path);
};

} // namespace tx
