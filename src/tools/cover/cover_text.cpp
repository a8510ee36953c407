/*
 * Sets, sizes and draws the two lines of words on a cover. looks() gives the style's appearance at
 * a size, fit() shrinks from startSize() until the text fits, and layout() stacks the resulting
 * blocks; draw() runs layout() and hands each block to block(). The title is fitted first, because
 * the second line's starting size comes from the title's final one. Measuring and painting both go
 * through setText(), so lines break at the same places in both. Block rectangles are y up, while
 * text lines and the painter are y down; block() does the flip.
 */
#include "tools/cover/cover_text.h"

#include "render/rgba_color.h"
#include "render/title_fonts.h"
#include "render/title_text.h"
#include "tools/cover/cover_shadow.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tx {
namespace {

// The text set in the look, lines of width maxW from y = 0 down (y down), each line's height
// times the look's line height multiple.
struct Set {
    // Held by pointer because a QTextLayout cannot be copied, and a Set is returned by value.
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

Set setText(const QString& text, const CoverText::TextLook& look, double maxW)
{
    Set s;
    QString t = text;
    // QTextLayout does not break lines at a newline character, only at the line separator.
    t.replace(u'\n', QChar::LineSeparator);
    QFont f = look.font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, look.kern);
    s.layout = std::make_unique<QTextLayout>(t, f, const_cast<QImage*>(&TitleText::measuringDevice()));
    QTextOption option(look.align);
    // A word wider than the line is split rather than left to overflow. fit() avoids that split as
    // long as it can still shrink the text.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    s.layout->setTextOption(option);
    s.layout->beginLayout();
    for (QTextLine line = s.layout->createLine(); line.isValid(); line = s.layout->createLine()) {
        line.setLineWidth(std::max(maxW, 1.0));
        line.setPosition(QPointF(0, s.height));
        // Line heights are stacked by hand, so a multiple below 1, such as 0.95, pulls the lines
        // closer together.
        s.height += line.height() * look.lineHeight;
    }
    s.layout->endLayout();
    return s;
}

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

} // namespace

QFont CoverText::font(const QString& family, double size, int weight)
{
    const std::optional<QString> installed = TitleFonts::installedFamily(family);
    // A family that is not installed falls back to the system's general font, so the words are
    // still drawn.
    QFont f = installed ? QFont(*installed) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt accepts only point sizes above zero.
    f.setPointSizeF(std::max(size, 0.5));
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setKerning(true);
    return f;
}

std::pair<CoverText::TextLook, CoverText::TextLook> CoverText::looks(const CoverDesign& d, double s)
{
    // The second line starts at 36 percent of the title size but not below 10: a title of 100
    // gives 36, one of 20 gives 10 instead of 7.2.
    const double c = std::max(0.36 * s, 10.0);
    const QColor title = lbColor(d.titleColor);
    const QColor accent = lbColor(d.accent);
    const QColor ink = QColor::fromRgbF(0.05f, 0.05f, 0.07f, 1);
    TextLook t;
    TextLook u;
    t.color = title;
    // Spacing, stroke, blur and padding are multiples of the font size, so the look keeps its
    // proportions when fit() asks for it again at a smaller size. Fields a style leaves out keep
    // the defaults of TextLook.
    switch (d.style) {
    case CoverTitleStyle::bold:
        t.font = font(QStringLiteral("Unbounded"), s, 900);
        t.kern = -0.01 * s;
        t.lineHeight = 0.95;
        t.stroke = 0.045 * s;
        t.shadowBlur = 0.12 * s;
        // Negative is downwards here, as the offset is y up; block() turns the sign for the
        // painter.
        t.shadowOffset = QSizeF(0, -0.05 * s);
        t.shadowColor = QColor::fromRgbF(0, 0, 0, 0.8f);
        u.font = font(QStringLiteral("Manrope"), c, 800);
        u.color = ink;
        u.kern = 0.02 * c;
        u.box = accent;
        u.boxPad = 0.35 * c;
        break;
    case CoverTitleStyle::release:
        t.font = font(QStringLiteral("Unbounded"), s, 600);
        t.kern = 0.12 * s;
        t.lineHeight = 1.05;
        t.shadowBlur = 0.2 * s;
        t.shadowColor = QColor::fromRgbF(0, 0, 0, 0.6f);
        u.font = font(QStringLiteral("Manrope"), 0.8 * c, 700);
        u.color = accent;
        // The spacing follows the real font size of this line, 0.8 * c, not c itself.
        u.kern = 0.3 * 0.8 * c;
        break;
    case CoverTitleStyle::vlog:
        t.font = font(QStringLiteral("Manrope"), s, 800);
        t.align = Qt::AlignLeft;
        t.lineHeight = 1.12;
        t.shadowColor = QColor::fromRgbF(0, 0, 0, 0.7f);
        t.box = accent;
        t.boxPad = 0.16 * s;
        u.font = font(QStringLiteral("Manrope"), c, 700);
        u.color = QColor(255, 255, 255);
        u.align = Qt::AlignLeft;
        u.box = QColor::fromRgbF(0.05f, 0.05f, 0.07f, 0.85f);
        u.boxPad = 0.3 * c;
        break;
    case CoverTitleStyle::gaming:
        t.font = font(QStringLiteral("Unbounded"), s, 900);
        t.kern = -0.015 * s;
        t.lineHeight = 0.95;
        t.stroke = 0.07 * s;
        t.shadowBlur = 0.35 * s;
        // A wide blur in the accent colour reads as a glow rather than a shadow.
        t.shadowColor = accent;
        u.font = font(QStringLiteral("Unbounded"), c, 800);
        u.color = QColor(255, 255, 255);
        u.stroke = 0.08 * c;
        break;
    case CoverTitleStyle::minimal:
        t.font = font(QStringLiteral("Manrope"), s, 300);
        t.kern = 0.02 * s;
        t.lineHeight = 1.05;
        t.shadowBlur = 0.15 * s;
        t.shadowColor = QColor::fromRgbF(0, 0, 0, 0.45f);
        u.font = font(QStringLiteral("Manrope"), 0.85 * c, 500);
        u.color = accent;
        u.kern = 0.12 * 0.85 * c;
        break;
    }
    // The second line never casts a shadow.
    u.lineHeight = 0.95;
    // block() tests the blur to decide on a shadow for the letters. A box behind this line still
    // gets its own soft one.
    u.shadowBlur = 0;
    u.shadowOffset = QSizeF(0, 0);
    u.shadowColor = QColor::fromRgbF(0, 0, 0, 0.7f);
    return {t, u};
}

double CoverText::startSize(const CoverDesign& d, double side)
{
    double f = 0.2;
    switch (d.style) {
    case CoverTitleStyle::bold:
    case CoverTitleStyle::gaming:
        f = 0.2;
        break;
    case CoverTitleStyle::release:
        f = 0.14;
        break;
    case CoverTitleStyle::vlog:
        f = 0.13;
        break;
    case CoverTitleStyle::minimal:
        f = 0.09;
        break;
    }
    // For the bold style on a side of 1080, textSize 1 gives 216; the clamp keeps the result
    // between 86.4 and 345.6.
    return f * side * std::clamp(d.textSize, 0.4, 1.6);
}

double CoverText::widestWord(const QString& text, const TextLook& look)
{
    double widest = 0;
    const QStringList words = text.split(QRegularExpression(QStringLiteral("[ \\n]")), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        const Set s = setText(w, look, 1e6);
        if (s.layout->lineCount() > 0)
            widest = std::max(widest, s.layout->lineAt(0).naturalTextWidth());
    }
    return widest;
}

double CoverText::textHeight(const QString& text, const TextLook& look, double maxW)
{
    return setText(text, look, maxW).height;
}

CoverText::Fitted CoverText::fit(const QString& text, double start, double minSize, double maxW, double maxH,
    const std::function<TextLook(double)>& make)
{
    // Each step takes off 7 percent, as in 216, 200.88, 186.8, and stops exactly at minSize, which
    // ends the loop. At minSize the text is taken even if it is still too tall or a word too wide,
    // so callers can get a block higher than maxH.
    double size = start;
    for (;;) {
        const TextLook look = make(size);
        const double h = textHeight(text, look, maxW);
        bool take = false;
        if (h <= maxH)
            take = maxW >= widestWord(text, look) + 2 * look.stroke || size <= minSize;
        else
            take = size <= minSize;
        if (take)
            return {look, QSizeF(maxW, std::ceil(h) + 2 * look.stroke + 2)};
        size = std::max(size * 0.93, minSize);
    }
}

void CoverText::block(
    const QString& text, const TextLook& look, const QRectF& rect, QPainter& painter, double H)
{
    // The frame is the rectangle grown by a pixel at top and bottom; lines run down from its top.
    const double frameTop = H - (rect.y() + rect.height()) - 1;
    // The rectangle is as wide as the maxW used in fitting, so the lines wrap as they were
    // measured.
    const Set s = setText(text, look, rect.width());
    const QPointF origin(rect.x(), frameTop);
    QPainterPath glyphs = TitleText::outlines(*s.layout).translated(origin);
    // Overlapping glyphs (tight kerning) stay filled where they cross.
    glyphs.setFillRule(Qt::WindingFill);

    // Boxes go down before the letters, one for each line and fitted to its text. Lines with next
    // to no width, such as blank ones, get none.
    if (look.box) {
        const double p = look.boxPad;
        QPainterPath boxes;
        for (int i = 0; i < s.layout->lineCount(); ++i) {
            const QTextLine line = s.layout->lineAt(i);
            const double width = line.naturalTextWidth();
            if (width <= 1)
                continue;
            double left = line.x();
            // line.x() does not include the alignment, so the centring is added here: text 400
            // wide in a line of 1000 starts at 300.
            if (look.align & Qt::AlignHCenter)
                left += (line.width() - width) / 2;
            const double baseline = frameTop + line.y() + line.ascent();
            // With p = 20 the box reaches 20 pixels past the text at each side and 11 above and
            // below, with corners of 12.
            boxes.addRoundedRect(QRectF(rect.x() + left - p, baseline - line.ascent() - 0.55 * p,
                                     width + 2 * p, line.ascent() + line.descent() + 1.1 * p),
                0.6 * p, 0.6 * p);
        }
        const QColor fill = *look.box;
        drawWithShadow(
            painter, [&](QPainter& p2) { p2.fillPath(boxes, fill); }, QPointF(0, 0.3 * p), 0.8 * p,
            QColor::fromRgbF(0, 0, 0, 0.35f));
    }

    // From y up to y down: the bold style's -0.05 * s at size 200 becomes 10 pixels down.
    const QPointF shadowOffset(look.shadowOffset.width(), -look.shadowOffset.height());
    const bool shadow = look.shadowBlur > 0;
    if (look.stroke > 0) {
        // The pen straddles the outline, so it is twice the stroke wide; the fill painted
        // afterwards covers the inner half. Round joins keep sharp letter corners from growing
        // spikes.
        QPen pen(look.strokeColor, 2 * look.stroke);
        pen.setJoinStyle(Qt::RoundJoin);
        auto outline = [&](QPainter& p2) { p2.strokePath(glyphs, pen); };
        // Only the outline casts the shadow. The fill lies within it and is painted plainly on
        // top.
        if (shadow)
            drawWithShadow(painter, outline, shadowOffset, look.shadowBlur, look.shadowColor);
        else
            outline(painter);
        painter.fillPath(glyphs, look.color);
        return;
    }
    auto fill = [&](QPainter& p2) { p2.fillPath(glyphs, look.color); };
    if (shadow)
        drawWithShadow(painter, fill, shadowOffset, look.shadowBlur, look.shadowColor);
    else
        fill(painter);
}

CoverText::Placed CoverText::layout(const CoverDesign& d, double W, double H)
{
    Placed out;
    const QString t = d.uppercase ? d.title.toUpper() : d.title;
    const QString u = d.uppercase ? d.subtitle.toUpper() : d.subtitle;
    // Words of nothing but spaces count as missing and take up no room.
    const bool hasT = !blank(t);
    const bool hasU = !blank(u);
    if (!hasT && !hasU)
        return out;
    const double m = std::min(W, H);
    // The same margin as CoverRenderer::margin(), which places the sticker.
    double p = 0.055 * m;
    if (d.frame > 0.0005)
        p += m * d.frame;
    // Upright covers keep larger bands free: on 1080 by 1920 without a border, 211.2 at the top
    // and 326.4 at the bottom instead of 59.4.
    const bool tall = H / W > 1.5;
    const double topInset = tall ? std::max(p, 0.11 * H) : p;
    const double bottomInset = tall ? std::max(p, 0.17 * H) : p;
    const double titleShare = tall ? 0.36 : 0.5;
    const double maxW = W - 2 * p;

    double T = 0;
    // Stands in for the title's size when there is no title, so the second line still gets a
    // sensible start.
    double S = startSize(d, m);
    double titlePad = 0;
    if (hasT) {
        const Fitted f = fit(t, startSize(d, m), 0.035 * m, maxW, titleShare * H,
            [&d](double size) { return looks(d, size).first; });
        T = f.block.height();
        // The fitted size, not the starting one: a title that had to shrink takes the second line
        // down with it.
        S = f.look.font.pointSizeF();
        titlePad = f.look.boxPad;
        out.titleLook = f.look;
    }
    double U = 0;
    double subPad = 0;
    if (hasU) {
        const TextLook base = looks(d, S).second;
        const double z0 = base.font.pointSizeF();
        // looks() derives this line from the title's size and has a floor of 10, so shrinking it
        // alone means scaling the base look. Spacing and padding follow the font: from 40 down to
        // 30 they are multiplied by 0.75.
        const Fitted f = fit(u, z0, 0.025 * m, maxW, 0.18 * H, [base, z0](double z) {
            TextLook l = base;
            l.font.setPointSizeF(z);
            const double k = z / std::max(z0, 1.0);
            l.kern = base.kern * k;
            l.boxPad = base.boxPad * k;
            return l;
        });
        U = f.block.height();
        subPad = f.look.boxPad;
        out.subLook = f.look;
    }
    // The larger box padding is added to the gap, because boxes reach beyond their text blocks.
    const double G = hasT && hasU ? 0.025 * m + std::max(titlePad, subPad) : 0;
    const double A = T + U + G;
    // y0 is the lower edge of the whole stack, y up, with the second line at the bottom. For H =
    // 720, T = 200, U = 50 and G = 18 in the middle, y0 is 226 and the title starts at 294.
    double y0 = bottomInset;
    if (d.placement == CoverPlacement::top)
        y0 = H - topInset - A;
    else if (d.placement == CoverPlacement::middle)
        y0 = (H - A) / 2;
    if (hasT)
        out.title = QRectF(p, y0 + U + G, maxW, T);
    if (hasU)
        out.subtitle = QRectF(p, y0, maxW, U);
    return out;
}

CoverText::Placed CoverText::draw(const CoverDesign& d, QPainter& painter, double W, double H)
{
    const Placed placed = layout(d, W, H);
    if (placed.title.isEmpty() && placed.subtitle.isEmpty())
        return placed;
    // Must match the casing in layout(), or the text drawn would differ from the text measured.
    const QString t = d.uppercase ? d.title.toUpper() : d.title;
    const QString u = d.uppercase ? d.subtitle.toUpper() : d.subtitle;
    const double m = std::min(W, H);
    // An absent line has a null rectangle, which united() ignores.
    const QRectF whole = placed.title.united(placed.subtitle);
    painter.save();
    if (d.style == CoverTitleStyle::gaming) {
        // 4 degrees anticlockwise (y up) about the block's centre; the canvas is y down.
        const QPointF centre(W / 2, H - whole.center().y());
        // Moving the centre to the origin and back makes the turn happen about it. The transform
        // also reaches the shadows, as drawWithShadow() copies it to its layer.
        painter.translate(centre);
        painter.rotate(-4);
        painter.translate(-centre);
    }
    if (!placed.title.isEmpty())
        block(t, placed.titleLook, placed.title, painter, H);
    if (!placed.subtitle.isEmpty()) {
        block(u, placed.subLook, placed.subtitle, painter, H);
        // This style puts a short accent bar halfway between the two lines, so it needs both.
        // Rectangles are y up, so bottom() is the second line's upper edge. On 1280 by 720 without
        // a border the bar is 115.2 wide and 2.88 high.
        if (d.style == CoverTitleStyle::release && !placed.title.isEmpty()) {
            const double bw = std::min(0.16 * m, 0.25 * placed.subtitle.width());
            const double bh = std::max(0.004 * m, 1.5);
            const double gap = placed.title.y() - placed.subtitle.bottom();
            const double cy = placed.subtitle.bottom() + gap / 2;
            painter.fillRect(QRectF(W / 2 - bw / 2, H - cy - bh / 2, bw, bh), lbColor(d.accent));
        }
    }
    painter.restore();
    return placed;
}

} // namespace tx
