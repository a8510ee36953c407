// Pictures a compositor draws straight into an encoder's YUV, 8-bit 4:2:0 in limited range, rather
// than into BGRA: the frames of an export whose effects leave no decoded picture to hand on. Their
// planes come from pools, so drawing frame after frame at one size allocates nothing once warm; a
// picture's planes go back when its last reference (the encoder's included) goes. Any thread.
#pragma once

#include "platform/media/pixel_buffer.h"
#include "platform/media/yuv_conversion.h"

#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

namespace tx {

class DrawnYuvPictures {
public:
    // Writes a picture's samples into planes Y, U and V, `strides` bytes a row apart; false when
    // it could not (the picture is then dropped).
    using Draw = std::function<bool(std::uint8_t* const planes[3], const int strides[3])>;

    DrawnYuvPictures();
    ~DrawnYuvPictures();
    DrawnYuvPictures(const DrawnYuvPictures&) = delete;
    DrawnYuvPictures& operator=(const DrawnYuvPictures&) = delete;

    // A picture of `size` tagged with `matrix` and limited range, drawn by `draw`; null when draw
    // fails or memory runs out.
    std::shared_ptr<const YuvPicture> draw(QSize size, YuvMatrix matrix, const Draw& draw);

    // Whether a picture was drawn here rather than decoded.
    static bool isDrawn(const YuvPicture& picture);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
