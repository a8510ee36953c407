/*
 * Computes and paints the parts of the credits scene as functions of the canvas size and the time
 * t. stars() and raccoon() give positions that drawSky() and drawRaccoon() paint, while the
 * opacity functions time the fades. Nothing is carried over from one frame to the next, so frames
 * may be skipped or drawn again without changing later ones. version() and buildDate() instead ask
 * the running program.
 */
#include "ui/window/credits_scene.h"

#include "platform/image/image.h"
#include "platform/image/image_renderer.h"

#include <QCoreApplication>
#include <QDate>
#include <QEasingCurve>
#include <QFileInfo>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx::CreditsScene {

namespace {

constexpr double pi = std::numbers::pi;

QColor c(std::uint32_t rgb, double opacity = 1.0)
{
    QColor out(QRgb(0xFF000000u | rgb));
    out.setAlphaF(float(opacity));
    return out;
}

// A linear congruential generator whose unsigned state wraps at 64 bits, so one seed gives the
// same sequence on every platform.
class Generator {
public:
    explicit Generator(std::uint64_t seed)
        : state_(seed)
    {
    }
    double next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The upper 31 bits divided by 2^31 give a value from 0 up to but not including 1.
        return double(state_ >> 33) * std::ldexp(1.0, -31);
    }

private:
    std::uint64_t state_;
};

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

void leg(QPainter& p, double x0, double phi, const QColor& colour)
{
    QPen pen(colour, 7, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    // The foot swings 9 points either side of the hip and lifts up to 6 while the cosine is
    // positive, which is while it moves forward. At phi 0 it is highest, at y -8; from a quarter
    // turn to three quarters it stays at -2 and slides back.
    p.drawLine(QPointF(x0, -24), QPointF(x0 + 9 * std::sin(phi), -2 - 6 * std::max(0.0, std::cos(phi))));
    p.setPen(Qt::NoPen);
}

void fillEllipse(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.setBrush(colour);
    p.drawEllipse(r);
}

void fillTriangle(QPainter& p, QPointF a, QPointF b, QPointF d, const QColor& colour)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(d);
    path.closeSubpath();
    p.fillPath(path, colour);
}

} // namespace

QList<Star> stars(QSizeF canvas, double t)
{
    // Seeded afresh on each call, so the stars stay in place from frame to frame. Each star takes
    // five numbers in a fixed order; taking one more or fewer would move every star after it.
    Generator g(starSeed);
    QList<Star> out;
    out.reserve(starCount);
    for (int i = 0; i < starCount; ++i) {
        const double r1 = g.next(), r2 = g.next(), r3 = g.next(), r4 = g.next(), r5 = g.next();
        // Runs from -0.1 to 1, at 1 to 3.5 radians per second depending on the star. The negative
        // part leaves a star dark for a moment, and drawSky() skips it then.
        const double b = std::sin(r5 * 6.28 + (r4 * 2.5 + 1) * t) * 0.55 + 0.45;
        out.append({QPointF(r1 * canvas.width(), r2 * canvas.height() * 0.85), r3 * 1.6 + 0.6, b * 0.9});
    }
    return out;
}

double blockOpacity(double t, double delay)
{
    // A full fade takes 0.625 seconds. With a delay of 1, at t 1.25 the opacity is 0.4 and
    // blockDrop() gives 8.4 points.
    return clamp01((t - delay) * 1.6);
}

double blockDrop(double t, double delay)
{
    return (1 - blockOpacity(t, delay)) * 14;
}

double fadeOpacity(double t, double delay)
{
    return clamp01((t - delay) * 1.5);
}

double easeOut(double progress)
{
    // The standard ease-out: a cubic Bézier through (0, 0), (0.58, 1) and (1, 1).
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(clamp01(progress));
}

double shownOpacity(double since)
{
    return easeOut(since / showSeconds);
}

double hiddenOpacity(double since, double seconds, double from)
{
    // A fade without duration is over at once, which also avoids dividing by zero.
    return seconds > 0 ? from * (1 - easeOut(since / seconds)) : 0;
}

int glowMargin(double sigma)
{
    // Three sigmas hold nearly all of a Gaussian blur, so the glow is not cut off at the image's
    // edge. A sigma of 4.5 gives 14 pixels.
    return int(std::ceil(3 * std::max(sigma, 0.0)));
}

QImage glow(const QImage& shape, double sigma)
{
    const int m = glowMargin(sigma);
    QImage tinted(shape.width() + 2 * m, shape.height() + 2 * m, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        // The painter has a block of its own so that it has finished before the image is read for
        // the blur.
        QPainter p(&tinted);
        p.drawImage(m, m, shape);
        // Keeps the alpha of the shape, times 0.7, and replaces its colour with amber.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), c(0xFFAE2E, 0.7));
    }
    const Image blurred = Image::fromQImage(tinted).applyingGaussianBlur(sigma);
    QImage out = ImageRenderer().renderToQImage(blurred, PixelRect {0, 0, tinted.width(), tinted.height()});
    out.setDevicePixelRatio(shape.devicePixelRatio());
    return out;
}

Raccoon raccoon(QSizeF canvas, double t)
{
    const double w = canvas.width();
    const double h = canvas.height();
    Raccoon r;
    // At least 100, so the period below cannot become zero or negative on a narrow canvas.
    const double span = std::max(w - 180, 100.0);
    // One period is a walk there and back at 190 points a second. A canvas 1130 wide has a span of
    // 950 and a period of 10 seconds: at 2.5 seconds x is 565 going right, at 7.5 it is 565 again
    // going left.
    const double period = 2 * span / 190;
    const double cycle = std::fmod(t, period) / period;
    r.facingRight = cycle < 0.5;
    r.x = r.facingRight ? 90 + span * 2 * cycle : 90 + span - (cycle - 0.5) * 2 * span;
    const double e = std::fmod(t, 3.1);
    // A hop fills the first 0.55 of every 3.1 seconds and peaks at 46 points half-way, where the
    // shadow has shrunk from 70 to 47.
    r.hop = e < 0.55 ? std::sin(e / 0.55 * pi) * 46 : 0;
    r.ground = h - groundHeight;
    r.y = r.ground - (std::abs(std::sin(15 * t)) * 3.5 + r.hop);
    r.shadowWidth = 70 - 0.5 * r.hop;
    r.eyesShut = std::fmod(t, 2.7) < 0.12;
    return r;
}

void drawSky(QPainter& p, QSizeF canvas, double t)
{
    const double w = canvas.width();
    const double h = canvas.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, c(0x050812));
    sky.setColorAt(0.5, c(0x12101F));
    sky.setColorAt(1, c(0x1A0F08));
    p.fillRect(QRectF(0, 0, w, h), sky);
    p.setPen(Qt::NoPen);
    for (const Star& s : stars(canvas, t)) {
        if (s.opacity <= 0)
            continue;
        p.setBrush(c(0xFFFFFF, s.opacity));
        p.drawEllipse(QRectF(s.topLeft, QSizeF(s.diameter, s.diameter)));
    }
    QLinearGradient ground(0, h - groundHeight, 0, h);
    ground.setColorAt(0, c(0x1D1A16));
    ground.setColorAt(1, c(0x0B0A09));
    p.fillRect(QRectF(0, h - groundHeight, w, groundHeight), ground);
    p.fillRect(QRectF(0, h - groundHeight, w, 1.5), c(0xFFAE2E, 0.5));
}

void drawRaccoon(QPainter& p, QSizeF canvas, double t)
{
    const Raccoon r = raccoon(canvas, t);
    const QColor grey = c(0x9AA0A8), dark = c(0x2A2C31), cream = c(0xE8E4DC), mid = c(0x6E737B);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shadow is placed at the ground rather than at r.y, so it stays down while the body hops.
    p.translate(r.x, r.ground);
    fillEllipse(p, QRectF(-r.shadowWidth / 2, -4, r.shadowWidth, 8), c(0x000000, 0.45));
    p.restore();

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(r.x, r.y);
    // A negative x scale mirrors the figure, so all the shapes below are given once, facing right,
    // with y 0 at ground level and negative values above it.
    p.scale(r.facingRight ? 1.25 : -1.25, 1.25);
    const double wag = std::sin(7.5 * t) * 0.75;
    for (int i = 0; i <= 5; ++i) {
        const double radius = 11 - 0.8 * i;
        const QPointF centre(-34 - 9 * i, -38 - 5 * i - 4 * std::sin(0.6 * i + wag));
        fillEllipse(p, QRectF(centre.x() - radius, centre.y() - 0.85 * radius, 2 * radius, 1.7 * radius),
            i % 2 == 0 ? grey : dark);
    }
    // The order makes the depth: these two legs lie behind the body, the darker two in front of
    // it. Legs at opposite corners share a phase, so they step together as in a trot.
    leg(p, -16, 15 * t + pi, mid);
    leg(p, 22, 15 * t, mid);
    fillEllipse(p, QRectF(-36, -50, 74, 36), grey);
    fillEllipse(p, QRectF(-20, -32, 44, 16), c(0xE8E4DC, 0.75));
    leg(p, -20, 15 * t, dark);
    leg(p, 18, 15 * t + pi, dark);
    fillTriangle(p, {27, -62}, {33, -76}, {39, -62}, dark);
    fillTriangle(p, {30, -64}, {33, -71}, {36, -64}, cream);
    fillTriangle(p, {41, -62}, {47, -76}, {53, -62}, dark);
    fillTriangle(p, {44, -64}, {47, -71}, {50, -64}, cream);
    fillEllipse(p, QRectF(24, -68, 36, 32), grey);
    fillEllipse(p, QRectF(28, -65, 28, 9), cream);
    fillEllipse(p, QRectF(40, -54, 20, 14), cream);
    QPainterPath mask;
    mask.addRoundedRect(QRectF(26, -59, 32, 10), 5, 5);
    p.fillPath(mask, dark);
    if (r.eyesShut) {
        p.fillRect(QRectF(32, -54.5, 6, 1.5), Qt::white);
        p.fillRect(QRectF(45, -54.5, 6, 1.5), Qt::white);
    } else {
        fillEllipse(p, QRectF(31.8, -57, 6.4, 6.4), Qt::white);
        fillEllipse(p, QRectF(34.2, -55.6, 3.4, 3.6), Qt::black);
        fillEllipse(p, QRectF(44.8, -57, 6.4, 6.4), Qt::white);
        fillEllipse(p, QRectF(47.2, -55.6, 3.4, 3.6), Qt::black);
    }
    fillEllipse(p, QRectF(50, -51, 16, 10), cream);
    fillEllipse(p, QRectF(61, -50.5, 6, 5), Qt::black);
    QPainterPath mouth;
    mouth.moveTo(55, -43);
    mouth.quadTo(58.5, -40, 62, -43);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(dark, 1.2));
    p.drawPath(mouth);
    p.restore();
}

QString version()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("1.0") : v;
}

QString buildDate()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QDateTime modified = program.exists() ? program.lastModified() : QDateTime();
    // The program file's modification time serves as the build date, so anything that rewrites
    // that time changes the date shown. Without a valid one, today's date is used.
    const QDate date = modified.isValid() ? modified.date() : QDate::currentDate();
    // The long style without the weekday: the month name, the day and the year.
    QString format = QLocale().dateFormat(QLocale::LongFormat);
    // The patterns with separators must come first; removing the bare name earlier would leave its
    // comma behind. "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy".
    for (const char* weekday : {"dddd, ", "dddd ", ", dddd", "dddd"})
        format.remove(QLatin1String(weekday));
    return QLocale().toString(date, format.trimmed());
}

} // namespace tx::CreditsScene
