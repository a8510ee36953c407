// One composed picture of the preview, as the viewer shows it: 8-bit BGRA (byte order B, G, R, A)
// with premultiplied alpha, origin top-left, rows bytesPerRow apart. `owner` keeps the pixels alive
// and unchanged while the frame is held, so a view may keep the last frame until the next.
#pragma once

#include <cstdint>
#include <memory>

namespace tx {

struct PreviewFrame {
    std::shared_ptr<const void> owner;
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    double time = 0.0; // item seconds at which the frame starts

    // No pixels to show.
    bool isNull() const { return !owner || !bits || width <= 0 || height <= 0; }
};

} // namespace tx
