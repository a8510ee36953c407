#include "kit_test_support.h"

#include "ui/kit/icon_painter.h"
#include "ui/kit/look_palette.h"

#include <QImage>
#include <QPainter>

namespace tx::test {

namespace {

// Graphics next to text need 3 to 1 against their ground.
constexpr double legible = 3.0;

struct Reading {
    double strongest = 1; // contrast of the most different pixel with the ground
    double share = 0; // the share of the icon's box that reaches `legible`
};

// The icon drawn `side` points square at a device pixel ratio, on the ground, read pixel by pixel.
Reading render(const QString& name, double side, qreal dpr, const QColor& ink, const QColor& ground)
{
    const int px = int(std::ceil(side * dpr));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(ground);
    {
        QPainter p(&image);
        IconPainter::paint(p, QRectF(0, 0, side, side), name, ink);
    }
    Reading r;
    int strong = 0;
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            const double c = contrastRatio(image.pixelColor(x, y), ground);
            r.strongest = std::max(r.strongest, c);
            strong += c >= legible;
        }
    r.share = double(strong) / (px * px);
    return r;
}

// Every symbol at the sizes the interface draws them (9 to 16 points) and at twice the density, in
// each look's ink colours on its panel faces and wells: something is drawn, and it stands out.
TEST(IconPainter, EverySymbolIsLegibleInEveryLookAtBothScales)
{
    const QStringList names = IconPainter::names();
    ASSERT_GT(names.size(), 100);
    for (const Look& look : everyLook()) {
        SCOPED_TRACE(look.id.toStdString());
        const std::pair<QColor, QColor> pairs[] = {{look.text, look.panelTop}, {look.soft, look.panelBottom},
            {look.muted, look.panelTop}, {look.text, look.well}};
        for (const QString& name : names)
            for (double side : {9.0, 13.0})
                for (qreal dpr : {1.0, 2.0})
                    for (const auto& [ink, ground] : pairs) {
                        const Reading r = render(name, side, dpr, ink, ground);
                        EXPECT_GE(r.strongest, std::min(legible, contrastRatio(ink, ground) * 0.95))
                            << name.toStdString() << " at " << side << " pt ×" << dpr;
                        EXPECT_GE(r.share, 0.04) << name.toStdString() << " at " << side << " pt ×" << dpr;
                    }
    }
}

TEST(IconPainter, UnknownNamesDrawNothing)
{
    EXPECT_FALSE(IconPainter::has(QStringLiteral("no.such.symbol")));
    const Reading r = render(QStringLiteral("no.such.symbol"), 13, 2, Qt::white, Qt::black);
    EXPECT_EQ(r.strongest, 1);
}

// The browser's symbols come from the same set: the filled ones are whole shapes with their mark
// cut out, so the ground shows through the mark.
TEST(IconPainter, TheBrowserSymbolsAreInTheSetWithTheirMarksCutOut)
{
    for (const char* name : {"film", "tray.and.arrow.down", "arrow.triangle.2.circlepath",
             "exclamationmark.triangle.fill", "xmark.circle.fill"})
        EXPECT_TRUE(IconPainter::has(QString::fromUtf8(name))) << name;
    const struct {
        const char* name;
        QPointF solid, cut; // design units
    } cases[] = {{"xmark.circle.fill", {8, 2}, {8, 8}}, {"exclamationmark.triangle.fill", {5, 13}, {8, 7}}};
    for (const auto& c : cases) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            IconPainter::paint(p, QRectF(0, 0, 64, 64), QString::fromUtf8(c.name), Qt::black);
        }
        EXPECT_EQ(image.pixelColor((c.solid * 4).toPoint()), QColor(Qt::black)) << c.name;
        EXPECT_EQ(image.pixelColor((c.cut * 4).toPoint()), QColor(Qt::white)) << c.name;
    }
}

} // namespace

} // namespace tx::test
