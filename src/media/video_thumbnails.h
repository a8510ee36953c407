// Small pictures of a movie's first video track at a list of times, for the media bin and the
// clip strips. Each comes from the key frame at or before its time (the exact frame when the
// stream is all key frames), so a picture costs one key-frame decode rather than a decode from the
// key frame up to the time: twelve exact frames of a long-GOP 1080p clip take seconds. Pictures
// are converted straight to their small size when decoded and turned upright with the track's
// display transform. Any thread; one call holds its own demuxer and decoder.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <vector>

namespace tx {

class VideoThumbnails {
public:
    // Pictures for the times (seconds from the track's start, ascending), each fitting maxSize
    // with the picture's display aspect kept. A time whose picture cannot be made is left out;
    // a file that cannot be read gives none.
    static QList<QImage> make(const QString& path, const std::vector<double>& times, QSize maxSize);
};

} // namespace tx
