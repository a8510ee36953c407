/*
 * Checks the credits screen as a function of time. CreditsScene holds plain calculations (stars,
 * fades, the walking raccoon, the glow) that are tested directly with times and sizes;
 * CreditsOverlay draws over a host widget and reports a wish to close through a callback. The
 * receiver then calls dismiss(), which starts the fade out, and the overlay is deleted once that
 * has ended. A manual clock and scheduler replace real time, so moments within a fade can be hit
 * exactly.
 */
#include "ui/window/credits_overlay.h"
#include "ui/window/credits_scene.h"

#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "support/scoped_switch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace tx {

TEST(CreditsScene, StarsAreTheSameOnEveryOpeningForTheSameSize)
{
    const QList<CreditsScene::Star> a = CreditsScene::stars(QSizeF(800, 600), 1.7);
    const QList<CreditsScene::Star> b = CreditsScene::stars(QSizeF(800, 600), 1.7);
    ASSERT_EQ(a.size(), 180);
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].topLeft, b[i].topLeft);
        EXPECT_EQ(a[i].opacity, b[i].opacity);
        EXPECT_GE(a[i].topLeft.x(), 0);
        EXPECT_LT(a[i].topLeft.x(), 800);
        EXPECT_LT(a[i].topLeft.y(), 600 * 0.85);
        EXPECT_GE(a[i].diameter, 0.6);
        EXPECT_LT(a[i].diameter, 2.2);
    }
    // The first star from the seed: state 24301 advanced once.
    const std::uint64_t state = 24301ull * 6364136223846793005ull + 1442695040888963407ull;
    // The top 31 bits of the state, scaled by 2^-31, give a fraction from 0 up to but not
    // including 1; times the width, that is the star's x. The x has to stay the first number drawn
    // from the generator for this to hold.
    EXPECT_DOUBLE_EQ(a[0].topLeft.x(), double(state >> 33) * std::ldexp(1.0, -31) * 800);
    // Places keep, brightness twinkles.
    const QList<CreditsScene::Star> later = CreditsScene::stars(QSizeF(800, 600), 3.1);
    EXPECT_EQ(later[5].topLeft, a[5].topLeft);
    EXPECT_NE(later[5].opacity, a[5].opacity);
}

TEST(CreditsScene, CreditsRiseAndLinesFadeOnTime)
{
    struct Case {
        double t, delay;
        double blockOpacity, drop;
    };
    // A block needs 0.625 s after its delay: with a delay of 0.3 it has arrived at 0.925, and at
    // 0.6125, halfway, it is half opaque and 7 of its 14 points away from its place.
    const Case cases[] = {
        {0, 0.3, 0, 14}, {0.925, 0.3, 1, 0}, {1.525, 0.9, 1, 0}, {2.125, 1.5, 1, 0}, {0.6125, 0.3, 0.5, 7}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CreditsScene::blockOpacity(c.t, c.delay), c.blockOpacity, 1e-9) << c.t;
        EXPECT_NEAR(CreditsScene::blockDrop(c.t, c.delay), c.drop, 1e-9) << c.t;
    }
    for (double delay : CreditsScene::fadeDelays) {
        EXPECT_EQ(CreditsScene::fadeOpacity(0, delay), 0);
        // A fade lasts two thirds of a second, so 0.6 s in it is not yet full; the 1e-9 below
        // steps over rounding at the end.
        EXPECT_LT(CreditsScene::fadeOpacity(delay + 0.6, delay), 1);
        EXPECT_EQ(CreditsScene::fadeOpacity(delay + 2.0 / 3.0 + 1e-9, delay), 1);
    }
}

TEST(CreditsScene, RaccoonWalksTurnsHopsAndBlinks)
{
    const QSizeF wide(1000, 600);
    // The raccoon turns 90 in from each side, which leaves 1000 - 180 = 820 to cross at 190 a
    // second.
    const double crossing = 820.0 / 190.0;
    EXPECT_NEAR(CreditsScene::raccoon(wide, 0).x, 90, 1e-9);
    EXPECT_NEAR(CreditsScene::raccoon(wide, crossing - 1e-6).x, 910, 1e-3);
    EXPECT_TRUE(CreditsScene::raccoon(wide, crossing - 0.01).facingRight);
    EXPECT_FALSE(CreditsScene::raccoon(wide, crossing + 0.01).facingRight);
    EXPECT_NEAR(CreditsScene::raccoon(wide, 2 * crossing - 1e-6).x, 90, 1e-3);
    for (double w : {280.0, 200.0}) {
        // The path is not shortened below 100: a width of 280 leaves exactly 100 and one of 200
        // would leave 20, yet both reach 90 + 100 = 190.
        const QSizeF narrow(w, 400);
        EXPECT_NEAR(CreditsScene::raccoon(narrow, 100.0 / 190.0 - 1e-6).x, 190, 1e-3) << w;
    }
    const CreditsScene::Raccoon top = CreditsScene::raccoon(wide, 0.275);
    EXPECT_NEAR(top.hop, 46, 1e-9);
    EXPECT_NEAR(top.shadowWidth, 47, 1e-9);
    EXPECT_EQ(CreditsScene::raccoon(wide, 1.0).hop, 0);
    for (double t : {0.0, 2.75, 5.45})
        EXPECT_TRUE(CreditsScene::raccoon(wide, t).eyesShut) << t;
    EXPECT_FALSE(CreditsScene::raccoon(wide, 0.2).eyesShut);
}

TEST(CreditsScene, VersionFallsBackToOnePointZero)
{
    for (const auto& [version, shown] :
        {std::pair {QString(), "1.0"}, std::pair {QStringLiteral("2.3"), "2.3"}}) {
        // The version belongs to the whole application, so it is put back after each case. The old
        // value is read while the second lambda is being made, before the new one is set.
        const test::ScopedSwitch set(
            [version = version] { QCoreApplication::setApplicationVersion(version); },
            [kept = QCoreApplication::applicationVersion()] {
                QCoreApplication::setApplicationVersion(kept);
            });
        EXPECT_EQ(CreditsScene::version(), shown);
    }
    EXPECT_FALSE(CreditsScene::buildDate().isEmpty());
}

TEST(CreditsOverlayScreen, DrawsTheSameFrameForTheSameTimeAndClosesThreeWays)
{
    QWidget host;
    host.resize(900, 600);
    int closes = 0;
    auto* credits = new CreditsOverlay(
        Look::studio(), [&] { ++closes; }, &host);
    ManualClock clock;
    credits->setClock(&clock);
    EXPECT_EQ(credits->size(), host.size());
    host.show();
    host.resize(1000, 640);
    EXPECT_EQ(credits->size(), QSize(1000, 640)) << "follows its parent";
    EXPECT_EQ(credits->render(1.3), credits->render(1.3));
    EXPECT_NE(credits->render(0.0), credits->render(2.0));
    clock.advance(1.5);
    EXPECT_DOUBLE_EQ(credits->elapsed(), 1.5);

    // The callback only counts here, so the same screen can be closed three times: by key, by its
    // button and by a click elsewhere.
    QTest::keyClick(credits, Qt::Key_Escape);
    QTest::mouseClick(credits, Qt::LeftButton, {}, credits->closeRect().center().toPoint());
    QTest::mouseClick(credits, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(closes, 3);
}

TEST(CreditsScene, TheScreenEasesOutOverItsTimes)
{
    // The standard ease-out curve, ahead of a straight line all the way.
    EXPECT_EQ(CreditsScene::easeOut(0), 0);
    EXPECT_EQ(CreditsScene::easeOut(1), 1);
    EXPECT_NEAR(CreditsScene::easeOut(0.5), 0.6846, 2e-3);
    for (double x = 0.05; x < 1; x += 0.05)
        EXPECT_GT(CreditsScene::easeOut(x), x) << x;
    EXPECT_EQ(CreditsScene::shownOpacity(0), 0);
    EXPECT_EQ(CreditsScene::shownOpacity(0.3), 1);
    // The fade out starts from the opacity given, here 0.8, rather than from 1, so a screen caught
    // while fading in does not jump.
    EXPECT_EQ(CreditsScene::hiddenOpacity(0, 0.25, 0.8), 0.8);
    EXPECT_EQ(CreditsScene::hiddenOpacity(0.25, 0.25, 0.8), 0);
}

TEST(CreditsScene, TheGlowIsTheShapeBlurredByAGaussianOfTheRadius)
{
    // A wide square shows the profile across one edge: the normal distribution's tail.
    QImage square(200, 200, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::white);
    const double sigma = CreditsScene::titleGlowRadius;
    const QImage glow = CreditsScene::glow(square, sigma);
    const int m = CreditsScene::glowMargin(sigma);
    ASSERT_EQ(m, 36);
    ASSERT_EQ(glow.size(), QSize(200 + 2 * m, 200 + 2 * m));
    // Halfway down the square, 100 from its top and bottom edges and so over eight deviations of
    // 12 away from them: only the left edge shapes the profile.
    const int row = m + 100;
    struct Case {
        double outside; // pixels beyond the left edge
        double share; // of the full glow
    };
    // The share at a distance d is the normal distribution's tail beyond d / 12: 12 outside is one
    // deviation, 0.15866, and 24 is two, 0.02275.
    const Case cases[] = {{-36, 0.99865}, {-12, 0.84134}, {0, 0.5}, {12, 0.15866}, {24, 0.02275}};
    for (const Case& c : cases) {
        // The pixel whose centre lies `outside` beyond the edge at x = m.
        const int x = int(std::lround(m - c.outside - 0.5));
        const QRgb px = glow.pixel(x, row);
        EXPECT_NEAR(qAlpha(px), 0.7 * 255 * c.share, 3) << c.outside;
    }
    // pixelColor() gives the colour with the alpha divided out again; the allowance of 2 covers
    // what premultiplied storage rounds away.
    const QColor deep = glow.pixelColor(m + 100, row);
    EXPECT_NEAR(deep.red(), 0xFF, 2);
    EXPECT_NEAR(deep.green(), 0xAE, 2);
    EXPECT_NEAR(deep.blue(), 0x2E, 2);
}

TEST(CreditsOverlayScreen, TheTitleGlowsAmberWellBeyondItsLetters)
{
    QWidget host;
    host.resize(900, 600);
    auto* credits = new CreditsOverlay(
        Look::studio(), [] {}, &host);
    const QImage frame = credits->render(0);
    const QRectF title = credits->titleRect();
    ASSERT_FALSE(title.isEmpty());
    // The top of the white letters in the title's middle column.
    const int x = int(title.center().x());
    // Starts at the bottom to mean "not found", and the row loop ends as soon as it has moved. The
    // glow's own amber, FFAE2E, has a grey of only about 181, so the limit of 230 is passed by the
    // white letters and not by the glow.
    int ink = int(title.bottom());
    for (int y = int(title.top()); y < int(title.bottom()) && ink == int(title.bottom()); ++y)
        for (int dx = -20; dx <= 20; ++dx)
            if (qGray(frame.pixel(x + dx, y)) > 230)
                ink = y;
    ASSERT_LT(ink, int(title.bottom())) << "no letters found";
    // Above them the glow fades with distance, still amber a standard deviation (12 points) and
    // two away, where a glow only a few points wide has long gone; the sky is blue-black.
    auto amber = [&](int above) {
        const QColor c = QColor::fromRgb(frame.pixel(x, ink - above));
        return c.red() - c.blue();
    };
    // Sixty points up is five deviations away, so this is the sky alone.
    const int sky = amber(60);
    EXPECT_LT(sky, 0);
    EXPECT_GT(amber(6), amber(12));
    EXPECT_GT(amber(12), amber(24));
    EXPECT_GT(amber(12) - sky, 6);
    EXPECT_GT(amber(24) - sky, 0);
}

TEST(CreditsOverlayScreen, FadesInAndOutOnTheInjectedClock)
{
    struct Case {
        const char* name;
        double openFor; // seconds shown before it goes
        bool ownClose; // Escape on the screen, else the host hides it
        double from; // opacity as it starts to go
        double seconds; // of the fade out
    };
    // The last case leaves at 0.15 s, halfway through the 0.3 s fade in, so it fades from about
    // 0.685 and not from 1. A close by Escape fades for 0.25 s, one by the host for 0.3 s.
    const Case cases[] = {
        {"closed by Escape", 2.0, true, 1.0, 0.25},
        {"hidden by the host", 2.0, false, 1.0, 0.3},
        {"closed while fading in", 0.15, true, CreditsScene::easeOut(0.5), 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        ManualScheduler scheduler(clock);
        QWidget host;
        host.resize(900, 600);
        int closes = 0;
        // Turns null when the screen is deleted, which is how its end is seen. Declared apart from
        // the creation below so that the callback can reach it.
        QPointer<CreditsOverlay> credits;
        credits = new CreditsOverlay(
            Look::studio(),
            [&] {
                ++closes;
                credits->dismiss(); // as the main view does when the model's flag goes off
            },
            &host);
        credits->setClock(&clock);
        credits->setScheduler(&scheduler);
        host.show();
        credits->setFocus();

        EXPECT_EQ(credits->opacity(), 0);
        scheduler.advance(c.openFor / 2);
        EXPECT_NEAR(credits->opacity(), CreditsScene::shownOpacity(c.openFor / 2), 1e-12);
        scheduler.advance(c.openFor / 2);
        EXPECT_NEAR(credits->opacity(), c.from, 1e-12);

        if (c.ownClose)
            QTest::keyClick(credits, Qt::Key_Escape);
        else
            credits->dismiss();
        // dismiss() alone does not call the callback; a close that begins on the screen itself
        // does.
        EXPECT_EQ(closes, c.ownClose ? 1 : 0);
        ASSERT_TRUE(credits->dismissing());
        EXPECT_NEAR(credits->opacity(), c.from, 1e-12);
        scheduler.advance(c.seconds / 2);
        EXPECT_NEAR(credits->opacity(), c.from * (1 - CreditsScene::easeOut(0.5)), 1e-12);
        // Half-faded it still draws, lighter than the whole screen, and takes no more input.
        EXPECT_TRUE(credits->isVisible());
        QTest::keyClick(credits, Qt::Key_Escape);
        EXPECT_EQ(closes, c.ownClose ? 1 : 0);
        scheduler.advance(c.seconds / 2 - 1e-6);
        // Deferred deletes wait for the event loop, which does not run here, so they are delivered
        // by hand. Without this the check would pass even for a screen already marked for
        // deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(credits.isNull()) << "gone before its fade ended";
        scheduler.advance(2.0 / 60); // the next frame, wherever it falls
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(credits.isNull()) << "still there after its fade";
    }
}

TEST(CreditsOverlayScreen, AHalfFadedScreenIsTheWholeScreenHalfSeen)
{
    ManualClock clock;
    ManualScheduler scheduler(clock); // outlives the screen, which leaves it as it goes
    QWidget host;
    host.setAutoFillBackground(true);
    // Over black, blending at opacity o leaves each channel at o times its own value.
    QPalette black = host.palette();
    black.setColor(QPalette::Window, Qt::black);
    host.setPalette(black);
    host.resize(400, 300);
    auto* credits = new CreditsOverlay(
        Look::studio(), [] {}, &host);
    credits->setClock(&clock);
    credits->setScheduler(&scheduler);
    host.show();
    scheduler.advance(0.1);
    const double o = credits->opacity();
    // Far enough from 0 and 1 that a missing or finished fade cannot pass.
    ASSERT_GT(o, 0.2);
    ASSERT_LT(o, 0.9);
    const QImage seen = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = credits->render(0.1).convertToFormat(QImage::Format_RGB32);
    // The close button's capsule over the sky: each channel is the whole screen's times o.
    const QPoint at = credits->closeRect().center().toPoint() + QPoint(0, 8);
    // The shifts pick out red, green and blue; 2.5 allows for rounding to whole levels in both
    // images.
    for (const int shift : {16, 8, 0})
        EXPECT_NEAR((seen.pixel(at) >> shift) & 0xFF, o * ((whole.pixel(at) >> shift) & 0xFF), 2.5) << shift;
}

} // namespace tx
