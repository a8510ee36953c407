/*
 * Gives title code a 1 by 1 picture to measure text on, and turns a laid-out text into one vector
 * path, glyph by glyph.
 */
#include "render/title_text.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace tx::TitleText {

const QImage& measuringDevice()
{
    static const QImage device = [] {
        QImage d(1, 1, QImage::Format_ARGB32_Premultiplied);
        d.setDotsPerMeterX(dotsPerMeter);
        d.setDotsPerMeterY(dotsPerMeter);
        return d;
    }();
    return device;
}

QPainterPath outlines(const QTextLayout& layout)
{
    QPainterPath path;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // A text may be split over several fonts, so glyph indexes are valid only with their own
        // run's font.
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            path.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
    }
    return path;
}

} // namespace tx::TitleText
