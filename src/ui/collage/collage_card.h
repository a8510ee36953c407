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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CollageLayout layout_;
    SizeD frame_;
    Look look_;
    bool chosen_ = false;
};

} // namespace tx
