// Writes picture frames into a new movie file (the black base movie of the builder uses it):
// one H.264 video input, BGRA frames appended with their presentation times. Appending is
// synchronous, so the input is always ready for more data.
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace tx {

class MovieWriter;

class AssetWriter {
public:
    enum class FileType { quickTimeMovie, mpeg4 };
    enum class Status { unknown, writing, completed, failed, cancelled };

    AssetWriter(const QString& path, FileType type);
    ~AssetWriter();

    // H.264 frames of this size (padded to even sizes where the encoder needs it).
    bool addVideoInput(QSize size);
    bool startWriting();
    void startSession(MediaTime sourceTime);
    bool isReadyForMoreMediaData() const { return status_ == Status::writing; }
    bool appendPixelBuffer(const PixelBuffer& frame, MediaTime presentationTime);
    void markAsFinished() { }
    bool finishWriting();
    void cancelWriting();

    Status status() const { return status_; }
    std::optional<MediaError> error() const { return error_; }

private:
    QString path_;
    FileType type_;
    QSize size_;
    Status status_ = Status::unknown;
    std::optional<MediaError> error_;
    MediaTime sessionStart_ = MediaTime::zero();
    std::int64_t lastPts_ = -1;
    std::unique_ptr<MovieWriter> writer_;
};

} // namespace tx
