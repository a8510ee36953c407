#include "ui/kit/slider_track.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace tx {

namespace {

// A Position X slider of a 1920-pixel frame, laid out 150 points wide as in the inspector.
class Slider : public testing::Test {
protected:
    void SetUp() override
    {
        track = std::make_unique<SliderTrack>(0, -1920, 1920, Look::studio());
        track->resize(150, 18);
        QObject::connect(track.get(), &SliderTrack::valueChanged, [this](double v) { moved << v; });
    }
    void mouse(QEvent::Type type, double x, bool shift = false)
    {
        const QPointF at(x, 9);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, track->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
            shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(track.get(), &e);
    }
    // The value per point of a plain drag.
    double perPoint() const { return 3840.0 / (150 - SliderTrack::knobSize); }

    std::unique_ptr<SliderTrack> track;
    QList<double> moved;
};

TEST_F(Slider, AShiftDragPlacesAtATenthOfThePace)
{
    const double knob = track->xFor(0);
    const struct {
        const char* label;
        QList<std::pair<double, bool>> moves; // pointer x from the knob, Shift held
        double expected;
    } cases[] = {
        {"plain, from the knob", {{16, false}, {32, false}}, 32 * perPoint()},
        {"fine", {{16, true}, {32, true}}, 3.2 * perPoint()},
        {"fine, then plain from there", {{32, true}, {32, false}, {42, false}}, 13.2 * perPoint()},
        {"plain, then fine from there", {{20, false}, {20, true}, {-30, true}}, 15 * perPoint()},
    };
    for (const auto& c : cases) {
        track->setValue(0);
        mouse(QEvent::MouseButtonPress, knob, c.moves.first().second);
        for (const auto& [dx, shift] : c.moves)
            mouse(QEvent::MouseMove, knob + dx, shift);
        mouse(QEvent::MouseButtonRelease, knob + c.moves.last().first, c.moves.last().second);
        EXPECT_NEAR(track->value(), c.expected, 1e-6) << c.label;
    }
    // 32 points at a tenth of the pace move the picture about a hundred pixels, not a thousand.
    EXPECT_LT(3.2 * perPoint(), 100);
}

TEST_F(Slider, APressOffTheKnobJumpsThereAndOnTheKnobTakesIt)
{
    mouse(QEvent::MouseButtonPress, 120);
    EXPECT_NEAR(track->value(), track->valueAt(120), 1e-9);
    mouse(QEvent::MouseButtonRelease, 120);
    const double before = track->value();
    mouse(QEvent::MouseButtonPress, track->xFor(before) + 3); // inside the knob
    EXPECT_EQ(track->value(), before);
    mouse(QEvent::MouseButtonRelease, track->xFor(before) + 3);
    EXPECT_EQ(track->value(), before);
    // A Shift press anywhere never jumps.
    mouse(QEvent::MouseButtonPress, 20, true);
    EXPECT_EQ(track->value(), before);
    mouse(QEvent::MouseButtonRelease, 20, true);
}

TEST_F(Slider, ADoubleClickTakesATypedValue)
{
    track->setValue(100);
    // The first click of the two moves the knob; the field starts from where it was.
    mouse(QEvent::MouseButtonPress, 20);
    mouse(QEvent::MouseButtonRelease, 20);
    mouse(QEvent::MouseButtonDblClick, 20);
    mouse(QEvent::MouseButtonRelease, 20);
    QLineEdit* field = track->field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    EXPECT_EQ(track->value(), 100);

    const struct {
        const char* typed;
        Qt::Key key;
        double expected;
    } cases[] = {
        {"250", Qt::Key_Return, 250}, {"-12,5", Qt::Key_Enter, -12.5}, {" 7.25 ", Qt::Key_Return, 7.25},
        {"99999", Qt::Key_Return, 1920}, // kept in the range
        {"left", Qt::Key_Return, 1920}, // not a number: nothing changes
        {"5", Qt::Key_Escape, 1920}, // left without setting
    };
    for (const auto& c : cases) {
        track->openField();
        field = track->field();
        ASSERT_NE(field, nullptr) << c.typed;
        field->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(field, c.key);
        EXPECT_EQ(track->field(), nullptr) << c.typed;
        EXPECT_DOUBLE_EQ(track->value(), c.expected) << c.typed;
    }
    EXPECT_EQ(moved.last(), 1920);
}

TEST_F(Slider, ShiftArrowsStepAThousandthOfTheRange)
{
    QTest::keyClick(track.get(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(track->value(), 38.4);
    QTest::keyClick(track.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(track->value(), 38.4 - 3.84);
}

} // namespace

} // namespace tx
