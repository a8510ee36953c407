// A mixer fader's level read-out takes a typed level in decibels: a click on the read-out opens
// the field over the fader's cap, and what is typed there, with or without "dB", is the level.
// (Before, the read-out took nothing.)
#include "app_driver.h"

#include "audio/decibels.h"
#include "ui/mixer/strip_parts.h"
#include "ui/mixer/vertical_fader.h"
#include "ui/theme/look.h"

#include <QLabel>
#include <QLineEdit>

namespace tx::test {

namespace {

struct TypedLevel {
    const char* typed;
    double gain;
};

class FaderTypedLevel : public testing::TestWithParam<TypedLevel> { };

TEST_P(FaderTypedLevel, AClickOnTheReadoutTakesATypedLevel)
{
    const TypedLevel c = GetParam();
    QWidget strip;
    auto* fader = new VerticalFader(1, Look::builtIn().first(), &strip);
    fader->setFixedHeight(200);
    auto* readout = new QLabel(QStringLiteral("+0.0 dB"), &strip);
    readout->move(0, 210);
    StripParts::typedLevel(fader, readout);
    strip.resize(80, 240);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    std::optional<double> written;
    QObject::connect(fader, &ValueControl::valueChanged, [&](double v) { written = v; });

    QTest::mouseClick(readout, Qt::LeftButton);
    QLineEdit* field = fader->field();
    ASSERT_TRUE(field && field->isVisible()) << "the click opened no field";
    EXPECT_EQ(field->text(), QStringLiteral("0")) << "the field holds the level shown, in dB";
    EXPECT_LE(field->height(), 22) << "the field is a band over the cap, not the whole fader";
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(c.typed));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(written) << c.typed;
    EXPECT_NEAR(*written, c.gain, 1e-6) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(Levels, FaderTypedLevel,
    testing::Values(TypedLevel {"-6", double(dbToGain(-6))}, TypedLevel {"-6 dB", double(dbToGain(-6))},
        TypedLevel {"+3", double(dbToGain(3))}, TypedLevel {"-80", 0}, TypedLevel {"-200", 0},
        TypedLevel {"20", 2}));

} // namespace

} // namespace tx::test
