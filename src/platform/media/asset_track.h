// One stream of an asset, as the asset found it when it was loaded. A plain value.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/media/media_time.h"

#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>

namespace tx {

class Asset;

enum class MediaType { video, audio };

struct AssetTrack {
    std::weak_ptr<Asset> asset;
    std::int32_t trackID = 0; // stream index + 1; 0 is never a valid identifier
    MediaType mediaType = MediaType::video;
    // Source seconds are measured from the asset's first sample: the track covers this range.
    TimeRange timeRange;
    QString codecName;

    // Video: encoded size in pixels, before the display transform.
    QSizeF naturalSize;
    // Video: how the picture is turned for display (from the stream's display matrix).
    AffineTransform preferredTransform;
    double nominalFrameRate = 0; // frames per second
    int sampleAspectNum = 1; // pixel aspect ratio num/den (1/1 for square pixels)
    int sampleAspectDen = 1;
    bool hasAlpha = false;
    bool isHD = false; // read with the BT.709 matrix when the stream does not say
    // Video: the colour tags the stream carries, as FFmpeg numbers them (AVColorSpace,
    // AVColorPrimaries, AVColorTransferCharacteristic; 2: unspecified).
    int colourMatrix = 2;
    int colourPrimaries = 2;
    int colourTransfer = 2;

    // Audio.
    double sampleRate = 0;
    int channelCount = 0;
};

} // namespace tx
