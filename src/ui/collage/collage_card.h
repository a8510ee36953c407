// One card of the collage gallery: a sketch of the layout's boxes at the frame's aspect and the
// layout's name; clicking it picks the layout. The sketch draws the catalogue layout as it is.
// Main thread.
#pragma once

#include "model/media_item.h"
#include "tools/collage/collage_layout.h"
#include "ui/theme/look.h"

#include <QAbstractButton>

class QPainter;

namespace tx {

class CollageCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double sketchHeight = 64; // points
    static constexpr double minHeight = 112;
    static constexpr double pad = 8; // points around the sketch and the name

    CollageCard(const CollageLayout& layout, SizeD frame, const Look& look, QWidget* parent = nullptr);

    const CollageLayout& layout() const { return layout_; }
    bool chosen() const { return chosen_; }
    void setChosen(bool chosen);
    void setFrame(SizeD frame);
    void setLook(const Look& look);

    // The sketch of a layout into `area`: a dark ground and each box in the tint, the first
    // stronger than the others.
    static void drawSketch(
        QPainter& p, const CollageLayout& layout, SizeD frame, QRectF area, const QColor& tint);

    // Where the name is written at the card's size, and its face; the card is as tall as its
    // name needs at its width (heightForWidth), so a long one wraps and is never cut off.
    QRectF labelArea() const;
    static QFont labelFont();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CollageLayout layout_;
    SizeD frame_;
    Look look_;
    bool chosen_ = false;
};

} // namespace tx
