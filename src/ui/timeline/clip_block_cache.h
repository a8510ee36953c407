// Finished pictures of clip blocks, so a repaint that changes nothing about a block (a scroll step,
// the playhead moving, a hover elsewhere) copies the block instead of drawing it again. A picture is
// reused only while the clip and everything else its look depends on (BlockLook) are equal; it is
// drawn at the block's sub-pixel phase, so a copied block matches a drawn one. Pictures are kept
// while used recently and within a byte budget. Logical points; main thread only.
#pragma once

#include "model/clip.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>

class QPainter;

namespace tx {

class ClipBlockCache {
public:
    // What a block's look depends on besides its clip.
    struct BlockLook {
        QColor fill;
        double opacity = 1;
        bool selected = false;
        bool offline = false;
        bool volumeLine = false;
        bool audio = false; // draws a waveform rather than thumbnails
        double pps = 0;
        QSizeF size; // the block's width and height
        QPointF phase; // sub-pixel position of the block's top left, 0 ≤ x, y < 1
        double dpr = 1;
        std::optional<double> mediaDuration;
        QList<qint64> thumbs; // cache keys of the thumbnails shown
        const void* wave = nullptr; // identity of the waveform's samples, when one is drawn
        friend bool operator==(const BlockLook&, const BlockLook&) = default;
    };

    static constexpr int margin = 2; // points around the block for its outline
    static constexpr double maxWidth = 4096; // wider blocks are drawn directly
    static constexpr double maxHeight = 1024;
    static constexpr qint64 byteBudget = 64ll << 20;
    static constexpr std::uint64_t keptPaints = 240; // a picture unused this many paints is dropped

    // True when a block of this size at this painter state can be copied.
    static bool fits(const QPainter& p, const QSizeF& size);

    // Draws the block of `clip` whose top left is at `topLeft` (logical, in p's coordinates): the
    // kept picture when its look is equal, else a new one made by `draw`, which paints the block
    // into a transparent picture at the rectangle it is given.
    void draw(QPainter& p, const Clip& clip, BlockLook look, QPointF topLeft,
        const std::function<void(QPainter&, const QRectF&)>& draw);
    // One paint has ended: pictures unused for `keptPaints` paints are dropped.
    void endPaint();
    void clear();

    int made() const { return made_; } // pictures drawn so far
    qint64 bytes() const { return bytes_; }

private:
    struct Entry {
        Clip clip;
        BlockLook look;
        QImage picture;
        std::uint64_t used = 0; // paint number of the last use
    };
    void trim();

    QHash<QUuid, Entry> entries_;
    qint64 bytes_ = 0;
    std::uint64_t paint_ = 0;
    int made_ = 0;
};

} // namespace tx
