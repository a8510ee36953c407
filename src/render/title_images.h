// Title pictures: a title's text drawn with Qt into a transparent picture the size of the frame,
// cached by every title field and the frame size so that a title is drawn once and reused by every
// frame until its settings or the frame size change. The cache holds 8-bit pictures cropped to
// their drawn bounds (60 titles at 4K stay small) and is emptied whenever it holds more than
// `kCapacity` entries (a slider dragged over a title makes a new key per value). Each picture notes
// the latest composition time it was drawn for, so that a job drawing the timeline forward (an
// export) lets go of the titles it has passed (forgetDrawnBefore).
//
// Render threads, several frames at once: the cache is read and written under its lock, the
// drawing happens outside it; a frame that misses a key another frame is drawing waits for that
// drawing rather than drawing the title again.
// Drawing needs a QGuiApplication (offscreen in tests and headless export).
#pragma once

#include "platform/image/image.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

namespace tx {

struct TitleSettings;

class TitleImages {
public:
    static constexpr std::size_t kCapacity = 60;

    // Where the text and its background box lie, in frame pixels with the origin at the bottom
    // left, y up. `box` is empty without a background.
    struct Layout {
        QRectF text;
        QRectF box;
        double textWidth = 0; // the widest line
        double textHeight = 0;
    };

    // The title picture over (0, 0, W, H), W and H the size's whole pixels; transparent outside
    // what was drawn. Without a QGuiApplication, or for an empty size: an infinite transparent
    // picture that is not cached. `at`: the composition seconds it is drawn for.
    Image titleImage(const TitleSettings& title, QSize size, double at = 0);
    // Lets go of the pictures last drawn for a time before `t`.
    void forgetDrawnBefore(double t);

    // Every title field and the frame size, "|"-separated, numbers in full precision (C locale).
    static QString key(const TitleSettings& title, QSize size);
    static Layout layout(const TitleSettings& title, QSize size);

    // Where stretches of the title's text are drawn: for each range of UTF-16 positions, the left
    // and right edges of its characters and the bottom and top of the line holding its first
    // character, laid out as the title is drawn (frame pixels, origin bottom left, y up).
    struct RangeBox {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    };
    static QList<RangeBox> rangeBoxes(
        const TitleSettings& title, QSize size, const QList<std::pair<int, int>>& ranges);

    std::size_t cachedCount() const;
    std::size_t cachedBytes() const;

private:
    struct Entry {
        Image image;
        std::size_t bytes = 0;
        double drawnAt = 0; // the latest composition seconds it was drawn for
    };
    static Entry draw(const TitleSettings& title, QSize size);

    mutable std::mutex lock_;
    std::condition_variable drawnOne_; // a drawing ended
    QSet<QString> drawing_; // keys being drawn, under lock_
    QHash<QString, Entry> cache_;
    std::size_t bytes_ = 0;
};

} // namespace tx
