// A media file opened once and shared (thread-safe). Loading probes the file on first use and
// keeps the result; tracks are plain values. Only local regular files are opened.
#pragma once

#include "platform/media/asset_track.h"
#include "platform/media/media_error.h"
#include "platform/media/media_time.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tx {

namespace ff {
struct ProbedFile;
}

class Asset : public std::enable_shared_from_this<Asset> {
public:
    static std::shared_ptr<Asset> make(const QString& path);

    QString path() const { return path_; }

    // Probes the file once; later calls return the stored outcome. Any thread.
    bool load(MediaError* error = nullptr) const;
    // The tracks of one kind in stream order; empty when loading failed.
    std::vector<AssetTrack> tracks(MediaType type) const;
    std::vector<AssetTrack> tracks() const;
    std::optional<AssetTrack> track(std::int32_t trackID) const;
    // Length of the longest track (precise: from the streams, not estimated from the bit rate).
    MediaTime duration() const;
    bool isReadable() const { return load(); }
    // What loading found out by probing the file, for opening it again without probing
    // (ff::ProbeShare); null when loading failed.
    std::shared_ptr<const ff::ProbedFile> probe() const;

private:
    explicit Asset(QString path);
    void loadLocked() const;

    QString path_;
    mutable std::once_flag once_;
    mutable bool ok_ = false;
    mutable MediaError error_;
    mutable std::vector<AssetTrack> tracks_;
    mutable MediaTime duration_ = MediaTime::zero();
    mutable std::shared_ptr<const ff::ProbedFile> probe_;
};

} // namespace tx
