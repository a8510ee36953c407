/*
 * Encodes frames into an H.264 movie through MovieWriter, guarded by a status. startWriting()
 * moves it from unknown to writing, the only state in which frames are accepted or the file can be
 * finished; a failed write or finish ends it. The size must be set before starting, and the
 * session start before the first frame, since it is subtracted from each frame's time.
 */
#include "platform/media/asset_writer.h"

#include "platform/media/movie_writer.h"

namespace tx {

namespace {
// Presentation times are stored at this timescale.
constexpr std::int32_t kTimescale = 90000;
} // namespace

AssetWriter::AssetWriter(const QString& path, FileType type)
    : path_(path)
    , type_(type)
{
}

AssetWriter::~AssetWriter()
{
    // A writer dropped halfway aborts its movie; a completed or failed one is left alone.
    if (status_ == Status::writing)
        cancelWriting();
}

bool AssetWriter::addVideoInput(QSize size)
{
    if (status_ != Status::unknown || size.isEmpty())
        return false;
    size_ = size;
    return true;
}

bool AssetWriter::startWriting()
{
    if (status_ != Status::unknown)
        return false;
    MovieWriter::VideoSettings v;
    v.codec = MovieWriter::VideoCodec::h264;
    v.size = size_;
    v.timeScale = kTimescale;
    // The fastest preset: without look-ahead, the encoder holds a few pictures rather than the
    // forty of the default (over a gigabyte at 2160p, all while a project opens).
    v.preset = QStringLiteral("ultrafast");
    MediaError err;
    writer_ = MovieWriter::create(path_,
        type_ == FileType::mpeg4 ? MovieWriter::Container::mp4 : MovieWriter::Container::mov, v, std::nullopt,
        &err);
    if (!writer_) {
        status_ = Status::failed;
        error_ = err;
        return false;
    }
    status_ = Status::writing;
    return true;
}

void AssetWriter::startSession(MediaTime sourceTime)
{
    sessionStart_ = sourceTime;
}

bool AssetWriter::appendPixelBuffer(const PixelBuffer& frame, MediaTime presentationTime)
{
    if (status_ != Status::writing)
        return false;
    // With a session start of 2 s, a frame at 2.04 s gets 0.04 × 90000 = 3600.
    const std::int64_t pts = (presentationTime - sessionStart_).convertScale(kTimescale).value;
    // lastPts_ starts at -1 so that a first frame at 0 passes. Refusing a frame here leaves the
    // writer usable, unlike a failed write.
    if (pts <= lastPts_ || pts < 0)
        return false; // times must increase
    MediaError err;
    if (!writer_->writeVideo(frame, pts, &err)) {
        status_ = Status::failed;
        error_ = err;
        writer_->abort();
        return false;
    }
    lastPts_ = pts;
    return true;
}

bool AssetWriter::finishWriting()
{
    if (status_ != Status::writing)
        return false;
    MediaError err;
    if (!writer_->finish(&err)) {
        status_ = Status::failed;
        error_ = err;
        return false;
    }
    status_ = Status::completed;
    return true;
}

void AssetWriter::cancelWriting()
{
    if (writer_)
        writer_->abort();
    status_ = Status::cancelled;
}

} // namespace tx
