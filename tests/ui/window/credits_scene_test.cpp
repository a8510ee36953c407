#include "ui/window/credits_overlay.h"
#include "ui/window/credits_scene.h"

#include "platform/sys/clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace tx;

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
    const Case cases[] = {
        {0, 0.3, 0, 14}, {0.925, 0.3, 1, 0}, {1.525, 0.9, 1, 0}, {2.125, 1.5, 1, 0}, {0.6125, 0.3, 0.5, 7}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CreditsScene::blockOpacity(c.t, c.delay), c.blockOpacity, 1e-9) << c.t;
        EXPECT_NEAR(CreditsScene::blockDrop(c.t, c.delay), c.drop, 1e-9) << c.t;
    }
    for (double delay : CreditsScene::fadeDelays) {
        EXPECT_EQ(CreditsScene::fadeOpacity(0, delay), 0);
        EXPECT_LT(CreditsScene::fadeOpacity(delay + 0.6, delay), 1);
        EXPECT_EQ(CreditsScene::fadeOpacity(delay + 2.0 / 3.0 + 1e-9, delay), 1);
    }
}

TEST(CreditsScene, RaccoonWalksTurnsHopsAndBlinks)
{
    const QSizeF wide(1000, 600);
    const double crossing = 820.0 / 190.0;
    EXPECT_NEAR(CreditsScene::raccoon(wide, 0).x, 90, 1e-9);
    EXPECT_NEAR(CreditsScene::raccoon(wide, crossing - 1e-6).x, 910, 1e-3);
    EXPECT_TRUE(CreditsScene::raccoon(wide, crossing - 0.01).facingRight);
    EXPECT_FALSE(CreditsScene::raccoon(wide, crossing + 0.01).facingRight);
    EXPECT_NEAR(CreditsScene::raccoon(wide, 2 * crossing - 1e-6).x, 90, 1e-3);
    for (double w : {280.0, 200.0}) {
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
    const QString kept = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(CreditsScene::version(), "1.0");
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3"));
    EXPECT_EQ(CreditsScene::version(), "2.3");
    QCoreApplication::setApplicationVersion(kept);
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

    QTest::keyClick(credits, Qt::Key_Escape);
    QTest::mouseClick(credits, Qt::LeftButton, {}, credits->closeRect().center().toPoint());
    QTest::mouseClick(credits, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(closes, 3);
}
