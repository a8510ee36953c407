// A dark glass display well with glowing read-out content (timecodes, counters, values): the
// content is coloured `look.lcd` with a soft glow, inset 12 × 6 points, over the glass colour with
// a scan line every 3 points, clipped to a rounded rectangle with a dark rim. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

class QHBoxLayout;

namespace tx {

class LCD : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr int scanLinePeriod = 3; // points between the tops of two scan lines

    explicit LCD(const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    const Look& look() const { return look_; }
    // Adds a read-out to the row; it takes the LCD colour (at the given opacity, or as much more as
    // it needs to read on the glass at 4.5 to 1) and glow.
    void addContent(QWidget* content, double opacity = 1.0);
    QHBoxLayout* contentLayout() const { return layout_; }

    // Scan lines: rows y = 0, 3, 6, ... while y < height, each 1 point high.
    static int scanLineCount(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void colourContent(QWidget* content) const;

    Look look_;
    QHBoxLayout* layout_;
};

} // namespace tx
