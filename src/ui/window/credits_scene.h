// The credits screen's animation as pure functions of the time since it opened (seconds) and the
// canvas size (points, y down): the starry sky from a fixed seed, the credits' reveal, and the
// raccoon's walk, hop, shadow and blink. The same time and size always give the same picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstdint>

class QPainter;

namespace tx::CreditsScene {

inline constexpr std::uint64_t starSeed = 24301;
inline constexpr int starCount = 180;
inline constexpr double groundHeight = 70;

struct Star {
    QPointF topLeft;
    double diameter = 0;
    double opacity = 0; // white at this opacity; not drawn while it is not positive
};

// The 180 stars for a canvas and time, from the generator reseeded on every frame.
QList<Star> stars(QSizeF canvas, double t);

// A credit block: opacity and how far it still sits below its place (points).
double blockOpacity(double t, double delay);
double blockDrop(double t, double delay);
// A fading line's opacity.
double fadeOpacity(double t, double delay);
inline constexpr double blockDelays[] = {0.3, 0.9, 1.5};
inline constexpr double fadeDelays[] = {2.3, 2.6, 2.8};

struct Raccoon {
    double x = 0; // body origin, points from the left
    double y = 0; // body origin (feet), points from the top
    double ground = 0;
    bool facingRight = true;
    double hop = 0; // points above the bob
    double shadowWidth = 0;
    bool eyesShut = false;
};
Raccoon raccoon(QSizeF canvas, double t);

// The sky, stars, ground and horizon.
void drawSky(QPainter& p, QSizeF canvas, double t);
// The raccoon with its shadow.
void drawRaccoon(QPainter& p, QSizeF canvas, double t);

// The screen's opacity as it is shown (0.3 s) and hidden (0.3 s, or 0.25 s when its own close
// action hid it), on the standard ease-out curve: `since` is the seconds since the change and
// `from` the opacity when hiding began.
inline constexpr double showSeconds = 0.3;
inline constexpr double hideSeconds = 0.3;
inline constexpr double closeSeconds = 0.25;
double easeOut(double progress);
double shownOpacity(double since);
double hiddenOpacity(double since, double seconds, double from);

// The title's glow: the shape's coverage in 0xFFAE2E at opacity 0.7, blurred by a Gaussian of
// standard deviation `sigma` pixels (12 points at the picture's scale). The result is the shape's
// size grown by `glowMargin(sigma)` on every side, with the shape at that offset.
inline constexpr double titleGlowRadius = 12;
int glowMargin(double sigma);
QImage glow(const QImage& shape, double sigma);

// The application's short version ("1.0" when it has none) and its build date in the long date
// style of the current locale, from the program file's modification time (today when unreadable).
QString version();
QString buildDate();

} // namespace tx::CreditsScene
