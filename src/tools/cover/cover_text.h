// Setting the words of a cover: a look (font, spacing, outline, shadow, highlight box) for the
// title and the second line of each style, the largest size at which each line fits, and both
// lines drawn into the cover with QTextLayout glyph outlines. Fonts are sized in pixels (the
// measuring device and the canvas are 72 dpi). Stateless; any thread.
//
// Geometry passed in and out is y up, origin bottom left, in cover pixels; the painter given to
// the drawing functions is the canvas's own (y down) and the conversion happens here.
#pragma once

#include "tools/cover/cover_design.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <utility>

namespace tx {

struct CoverText {
    struct TextLook {
        QFont font; // pixel size is font.pointSizeF() at 72 dpi
        QColor color;
        double kern = 0;
        Qt::Alignment align = Qt::AlignHCenter;
        double lineHeight = 0.95;
        double stroke = 0;
        QColor strokeColor = QColor(0, 0, 0);
        double shadowBlur = 0;
        QSizeF shadowOffset; // y up
        QColor shadowColor = QColor::fromRgbF(0, 0, 0, 0.7f);
        std::optional<QColor> box;
        double boxPad = 0;
    };
    struct Fitted {
        TextLook look;
        QSizeF block; // (maxW, ceil(h) + 2 stroke + 2)
    };
    // Where draw() placed the two blocks (y up); empty rectangles for absent lines.
    struct Placed {
        QRectF title;
        QRectF subtitle;
        TextLook titleLook; // the fitted looks of the lines present
        TextLook subLook;
    };

    static QFont font(const QString& family, double size, int weight);
    static std::pair<TextLook, TextLook> looks(const CoverDesign& design, double titleSize);
    static double startSize(const CoverDesign& design, double side);
    static double widestWord(const QString& text, const TextLook& look);
    // The height of the text set in the look for width maxW.
    static double textHeight(const QString& text, const TextLook& look, double maxW);
    static Fitted fit(const QString& text, double start, double minSize, double maxW, double maxH,
        const std::function<TextLook(double)>& make);
    static void block(
        const QString& text, const TextLook& look, const QRectF& rect, QPainter& painter, double H);
    // The blocks' placement for a W by H cover without drawing.
    static Placed layout(const CoverDesign& design, double W, double H);
    static Placed draw(const CoverDesign& design, QPainter& painter, double W, double H);
};

} // namespace tx
