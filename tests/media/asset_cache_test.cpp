/*
 * Checks that AssetCache gives one asset for two spellings of the same path, and a non-null asset
 * that fails to load for a missing file.
 */
#include "media/asset_cache.h"

#include "platform/media/asset.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(AssetCache, OneAssetPerFileAndNeverNull)
{
    auto dir = test::makeTempDir();
    const QString path = dir->path() + "/a.wav";
    ASSERT_TRUE(test::makeMedia(path, {"-f", "lavfi", "-i", "sine=duration=1"}));
    const auto first = AssetCache::asset(path);
    // No folder named sub exists, so the file system could not resolve this spelling.
    EXPECT_EQ(AssetCache::asset(dir->path() + "/./sub/../a.wav"), first);
    EXPECT_TRUE(first->load());
    const auto missing = AssetCache::asset(dir->path() + "/missing.wav");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->load());
}

} // namespace
} // namespace tx
