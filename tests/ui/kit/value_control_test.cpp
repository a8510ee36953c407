#include "kit_test_support.h"

#include "ui/kit/knob.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_control.h"
#include "ui/kit/value_row.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <optional>

namespace tx::test {

namespace {

// The smallest control over the base: a horizontal drag where 100 points sweep the range.
class LineControl : public ValueControl {
public:
    LineControl(double value, double lo, double hi)
        : ValueControl(value, lo, hi, Look::studio(), nullptr)
    {
        resize(200, 20);
    }

    using ValueControl::stepBy;

protected:
    double alongAxis(QPointF translation) const override { return translation.x(); }
    double valuePerPoint() const override { return (hi() - lo()) / 100; }
};

void mouse(QWidget* w, QEvent::Type type, double x, bool shift = false)
{
    const QPointF at(x, 10);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        held, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Every signal of one control, in order, as text ("v0.5" valueChanged, "p" pressed, "r" released,
// "c0.5" committed).
struct Signals {
    explicit Signals(ValueControl* c)
    {
        QObject::connect(
            c, &ValueControl::valueChanged, [this](double v) { seen << QString::asprintf("v%g", v); });
        QObject::connect(c, &ValueControl::pressed, [this] { seen << "p"; });
        QObject::connect(c, &ValueControl::released, [this] { seen << "r"; });
        QObject::connect(
            c, &ValueControl::committed, [this](double v) { seen << QString::asprintf("c%g", v); });
    }
    QStringList seen;
};

TEST(ValueControl, ADragIsHeldToTheRangeAndShiftGoesOnAtATenthFromWhereItWasPressed)
{
    const struct {
        const char* label;
        double start;
        QList<std::pair<double, bool>> moves; // pointer x from the press at 50, Shift held
        double expected;
    } cases[] = {
        {"plain", 0.2, {{10, false}, {30, false}}, 0.5},
        {"past hi", 0.2, {{500, false}}, 1.0},
        {"past lo", 0.2, {{-500, false}}, 0.0},
        {"fine", 0.2, {{30, true}}, 0.23},
        {"plain, then fine from there", 0.2, {{30, false}, {40, true}, {60, true}}, 0.52},
        {"fine, then plain from there", 0.2, {{30, true}, {30, false}, {40, false}}, 0.33},
        {"outside the range is pulled in by the first move", 1.5, {{-1, false}}, 1.0},
    };
    for (const auto& c : cases) {
        LineControl line(c.start, 0, 1);
        mouse(&line, QEvent::MouseButtonPress, 50, c.moves.first().second);
        for (const auto& [dx, shift] : c.moves)
            mouse(&line, QEvent::MouseMove, 50 + dx, shift);
        mouse(&line, QEvent::MouseButtonRelease, 50 + c.moves.last().first, c.moves.last().second);
        EXPECT_NEAR(line.value(), c.expected, 1e-9) << c.label;
        EXPECT_FALSE(line.dragging()) << c.label;
    }
}

TEST(ValueControl, ADragEmitsEveryStepAndCommitsOnceAtItsEnd)
{
    LineControl line(0.2, 0, 1);
    Signals s(&line);
    mouse(&line, QEvent::MouseButtonPress, 50);
    mouse(&line, QEvent::MouseMove, 60);
    mouse(&line, QEvent::MouseMove, 60); // no change, no signal
    mouse(&line, QEvent::MouseMove, 70);
    mouse(&line, QEvent::MouseButtonRelease, 70);
    EXPECT_EQ(s.seen, (QStringList {"p", "v0.3", "v0.4", "r", "c0.4"}));

    // A drag that ends where it began writes nothing back.
    s.seen.clear();
    mouse(&line, QEvent::MouseButtonPress, 50);
    mouse(&line, QEvent::MouseMove, 80);
    mouse(&line, QEvent::MouseMove, 50);
    mouse(&line, QEvent::MouseButtonRelease, 50);
    EXPECT_EQ(s.seen, (QStringList {"p", "v0.7", "v0.4", "r"}));

    // setValue() shows a stored value and never emits; a second drag starts from it.
    s.seen.clear();
    line.setValue(0.9);
    EXPECT_TRUE(s.seen.isEmpty());
    mouse(&line, QEvent::MouseButtonPress, 50);
    mouse(&line, QEvent::MouseMove, 45);
    mouse(&line, QEvent::MouseButtonRelease, 45);
    EXPECT_NEAR(line.value(), 0.85, 1e-9);
    EXPECT_EQ(s.seen.size(), 4);

    // Another button neither starts a gesture nor ends the running one.
    s.seen.clear();
    sendMouse(&line, QEvent::MouseButtonPress, {50, 10}, 0, Qt::RightButton);
    EXPECT_FALSE(line.dragging());
    EXPECT_TRUE(s.seen.isEmpty());
}

TEST(ValueControl, ATypedValueIsHeldToTheRangeAndWhatIsNotANumberChangesNothing)
{
    LineControl line(0.25, -1, 1);
    Signals s(&line);
    line.openField();
    ASSERT_NE(line.field(), nullptr);
    EXPECT_EQ(line.field()->text(), "0.25");
    const struct {
        const char* typed;
        Qt::Key key;
        double expected;
    } cases[] = {
        {"0.5", Qt::Key_Return, 0.5},
        {"-0,75", Qt::Key_Enter, -0.75}, // a decimal comma is read as a point
        {"7", Qt::Key_Return, 1},
        {"-7", Qt::Key_Return, -1},
        {"inf", Qt::Key_Return, -1},
        {"half", Qt::Key_Return, -1},
        {"0.1", Qt::Key_Escape, -1},
    };
    for (const auto& c : cases) {
        line.openField();
        line.field()->setText(QString::fromUtf8(c.typed));
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(line.field(), &key);
        EXPECT_EQ(line.field(), nullptr) << c.typed;
        EXPECT_DOUBLE_EQ(line.value(), c.expected) << c.typed;
    }
    // Each typed change is a finished one.
    EXPECT_EQ(s.seen, (QStringList {"v0.5", "c0.5", "v-0.75", "c-0.75", "v1", "c1", "v-1", "c-1"}));

    // A press elsewhere on the control sets what is typed before the gesture begins.
    line.openField();
    line.field()->setText("0.5");
    mouse(&line, QEvent::MouseButtonPress, 50);
    EXPECT_EQ(line.field(), nullptr);
    EXPECT_DOUBLE_EQ(line.value(), 0.5);
    mouse(&line, QEvent::MouseButtonRelease, 50);
}

TEST(ValueControl, StepsAreHeldToTheRangeAndEmptyRangesStayAtLo)
{
    LineControl line(0.98, 0, 1);
    Signals s(&line);
    line.stepBy(+1, 20);
    EXPECT_DOUBLE_EQ(line.value(), 1.0);
    line.stepBy(+1, 20); // already at hi: nothing to write back
    EXPECT_EQ(s.seen, (QStringList {"v1", "c1"}));
    line.stepBy(-1, 4);
    EXPECT_DOUBLE_EQ(line.value(), 0.75);

    LineControl flat(3, 3, 3);
    flat.stepBy(+1, 20);
    EXPECT_DOUBLE_EQ(flat.value(), 3);
    EXPECT_DOUBLE_EQ(flat.clamped(7), 3);
    LineControl reversed(0, 2, 1); // a reversed range holds everything at lo
    EXPECT_DOUBLE_EQ(reversed.clamped(-5), 2);
    EXPECT_DOUBLE_EQ(reversed.clamped(5), 2);
}

TEST(ValueControl, TheKnobAndSliderCommitOnceForADragWithShift)
{
    Knob knob("Gain", 0.2, 0, 1, Look::studio());
    knob.resize(knob.sizeHint());
    SliderTrack slider(0.2, 0, 1, Look::studio());
    slider.resize(114, 18); // 100 points of run
    for (ValueControl* c : {static_cast<ValueControl*>(&knob), static_cast<ValueControl*>(&slider)}) {
        QList<double> commits;
        QObject::connect(c, &ValueControl::committed, [&](double v) { commits << v; });
        const QPointF at = c == &knob ? knob.dialRect().center() : QPointF(slider.xFor(0.2), 9);
        const QPointF way = c == &knob ? QPointF(0, -1) : QPointF(1, 0); // the way that raises
        const auto send = [&](QEvent::Type type, double points, bool shift) {
            const QPointF pos = at + way * points;
            QMouseEvent e(type, pos, c->mapToGlobal(pos),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                shift ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::sendEvent(c, &e);
        };
        send(QEvent::MouseButtonPress, 0, true);
        for (double points : {10.0, 20.0, 30.0})
            send(QEvent::MouseMove, points, true);
        send(QEvent::MouseButtonRelease, 30, true);
        const double perPoint = c == &knob ? 1.0 / Knob::dragSpan : 0.01;
        EXPECT_NEAR(c->value(), 0.2 + 30 * perPoint * ValueControl::fineSpeed, 1e-9);
        ASSERT_EQ(commits.size(), 1);
        EXPECT_EQ(commits.front(), c->value());
    }
}

// A control whose position is the logarithm of what it shows (a speed from 0.1× to 100×): the
// field opens with the shown value and its unit and takes a shown value back, with or without the
// unit, held to the reach in shown terms, and the typed value itself stays readable while it is set.
TEST(ValueControl, AScaledFieldTakesTheShownValueWithOrWithoutItsUnit)
{
    LineControl speed(0, -1, 2);
    ValueControl::Scale scale;
    scale.valueAt = [](double p) { return std::pow(10.0, p); };
    scale.positionOf = [](double s) { return std::log10(s); };
    scale.units = {{{QStringLiteral("\u00D7"), QStringLiteral("x")}, 1}};
    speed.setScale(scale);
    QList<double> typed; // typedValue() as each change is emitted
    QObject::connect(
        &speed, &ValueControl::valueChanged, [&](double) { typed << speed.typedValue().value_or(-1); });
    const struct {
        const char* text;
        Qt::Key key;
        std::optional<double> expected; // none: nothing changes
    } cases[] = {
        {"2.5", Qt::Key_Return, 2.5},
        {"4x", Qt::Key_Return, 4},
        {" 0,5 \u00D7 ", Qt::Key_Enter, 0.5},
        {"3 X", Qt::Key_Return, 3},
        {"1000", Qt::Key_Return, 100},
        {"0", Qt::Key_Return, 0.1},
        {"-5", Qt::Key_Return, 0.1},
        {"abc", Qt::Key_Return, std::nullopt},
        {"1e999", Qt::Key_Return, std::nullopt},
        {"nan", Qt::Key_Return, std::nullopt},
        {"-inf", Qt::Key_Return, std::nullopt},
        {"2 dB", Qt::Key_Return, std::nullopt},
        {"\u00D7", Qt::Key_Return, std::nullopt},
        {"7", Qt::Key_Escape, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        speed.setValue(std::log10(2.0));
        typed.clear();
        speed.openField();
        ASSERT_NE(speed.field(), nullptr);
        EXPECT_EQ(speed.field()->text(), QStringLiteral("2\u00D7"));
        speed.field()->setText(QString::fromUtf8(c.text));
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(speed.field(), &key);
        EXPECT_EQ(speed.field(), nullptr);
        EXPECT_FALSE(speed.typedValue().has_value()) << "only while the typed value is set";
        if (!c.expected) {
            EXPECT_DOUBLE_EQ(speed.value(), std::log10(2.0));
            EXPECT_TRUE(typed.isEmpty());
            continue;
        }
        EXPECT_NEAR(speed.shownValue(), *c.expected, 1e-12);
        EXPECT_EQ(typed, QList<double> {*c.expected}) << "the typed value, exactly";
    }

    // Returned as it opened, the field sets nothing, although 10^log10(x) need not be x.
    speed.setValue(std::log10(0.3));
    speed.openField();
    EXPECT_EQ(speed.field()->text(), QStringLiteral("0.3\u00D7"));
    typed.clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(speed.field(), &key);
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_DOUBLE_EQ(speed.value(), std::log10(0.3));
}

// Units worth more than one: the longest spelling is matched, and a bare number is read in the
// unit the field opened in.
TEST(ValueControl, ATypedNumberIsReadInItsUnitOrTheOneTheFieldShowed)
{
    const QList<ValueControl::Unit> hertz {{{QStringLiteral("Hz")}, 1}, {{QStringLiteral("kHz")}, 1000}};
    const struct {
        const char* text;
        int bare;
        std::optional<double> expected;
    } cases[] = {
        {"2.5 kHz", 0, 2500}, {"2.5khz", -1, 2500}, {"800 Hz", 1, 800}, {"2.5", 1, 2500}, {"2.5", 0, 2.5},
        {"2.5", -1, 2.5}, {"2.5", 7, 2.5}, {"1 MHz", 0, std::nullopt}, {"kHz", 0, std::nullopt},
        {"", 0, std::nullopt}, {"1e308 kHz", 0, std::nullopt}, // finite as typed, not in hertz
    };
    for (const auto& c : cases) {
        const std::optional<double> read = ValueControl::readTyped(QString::fromUtf8(c.text), hertz, c.bare);
        EXPECT_EQ(read, c.expected) << c.text << " bare " << c.bare;
    }
}

// The read-out beside a row's slider opens the typed field on a single or a double click, as a
// double-click on the track does; Return sets the value once, Escape leaves it, and both tooltips
// say how.
TEST(ValueRow, ItsReadOutTakesATypedValueOnAClickOrADoubleClick)
{
    const struct {
        const char* label;
        QList<QEvent::Type> clicks; // on the read-out
        const char* typed;
        Qt::Key key;
        double expected;
        QStringList seen;
    } cases[] = {
        {"click, Return", {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, "120", Qt::Key_Return, 120,
            {"set120", "v120", "c120"}},
        {"double-click, Enter",
            {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                QEvent::MouseButtonRelease},
            "-40.5", Qt::Key_Enter, -40.5, {"set-40.5", "v-40.5", "c-40.5"}},
        {"click, Escape", {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, "300", Qt::Key_Escape, 0,
            {}},
        {"held to the range", {QEvent::MouseButtonPress}, "5000", Qt::Key_Return, 1000,
            {"set1000", "v1000", "c1000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList seen;
        ValueRow row(
            QStringLiteral("Position X"), 0, -1000, 1000, Look::studio(),
            [&](double v) { seen << QString::asprintf("set%g", v); }, QStringLiteral("%.0f"));
        row.resize(300, 24);
        Signals s(row.slider());
        for (QEvent::Type type : c.clicks) {
            const QPointF at(4, 6);
            QMouseEvent e(type, at, row.readout()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(row.readout(), &e);
        }
        ASSERT_NE(row.slider()->field(), nullptr);
        EXPECT_EQ(row.slider()->field()->text(), "0");
        EXPECT_EQ(s.seen, QStringList()) << "opening the field changes nothing";
        row.slider()->field()->setText(QString::fromUtf8(c.typed));
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(row.slider()->field(), &key);
        EXPECT_EQ(row.slider()->field(), nullptr);
        EXPECT_DOUBLE_EQ(row.value(), c.expected);
        EXPECT_EQ(row.readoutText(), RowParts::printf(QStringLiteral("%.0f"), c.expected));
        for (const QString& v : s.seen)
            seen << v;
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(row.readout()->toolTip(), ValueControl::readoutTip);
        EXPECT_EQ(row.slider()->toolTip(), ValueControl::controlTip);
    }

    // A right click, or any click on a disabled row, opens nothing.
    ValueRow row(QStringLiteral("Scale"), 1, 0, 4, Look::studio(), nullptr);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(4, 6), QPointF(4, 6), Qt::RightButton,
        Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(row.readout(), &right);
    EXPECT_EQ(row.slider()->field(), nullptr);
    row.setEnabled(false);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(4, 6), QPointF(4, 6), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(row.readout(), &left);
    EXPECT_EQ(row.slider()->field(), nullptr);
}

} // namespace

} // namespace tx::test
