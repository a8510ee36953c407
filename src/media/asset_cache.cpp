/*
 * Looks up one shared Asset for each cleaned absolute path.
 */
#include "media/asset_cache.h"

#include "platform/media/asset.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace tx {

std::shared_ptr<Asset> AssetCache::asset(const QString& path)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<Asset>> assets;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    std::lock_guard lock(mutex);
    // A reference into the table, so filling slot below also stores the new asset.
    auto& slot = assets[key];
    if (!slot)
        slot = Asset::make(key);
    return slot;
}

} // namespace tx
