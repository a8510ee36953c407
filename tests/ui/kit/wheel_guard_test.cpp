// The wheel over a setting without the focus scrolls the panel it sits in and changes nothing; with
// the focus the control takes it; the wheel never hands such a control the focus.
#include "kit_test_support.h"

#include "ui/kit/slider_track.h"
#include "ui/kit/wheel_guard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

namespace tx::test {

namespace {

// One notch of a plain mouse wheel over the middle of `w`, down (toward the user) when `down`.
void notch(QWidget* w, bool down = true)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A tall column of settings in a scroll area shorter than it: one of each kind between spacers.
struct GuardedPanel {
    std::unique_ptr<QScrollArea> scroll = std::make_unique<QScrollArea>();
    QComboBox* combo = new QComboBox;
    QSpinBox* spin = new QSpinBox;
    QDoubleSpinBox* fine = new QDoubleSpinBox;
    QSlider* slider = new QSlider(Qt::Horizontal);
    SliderTrack* track = new SliderTrack(0.5, 0, 1, Look::studio());
    QLineEdit* field = new QLineEdit;

    GuardedPanel()
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        combo->addItems({QStringLiteral("Normal"), QStringLiteral("Overlay"), QStringLiteral("Multiply")});
        spin->setRange(0, 100);
        spin->setValue(50);
        fine->setRange(0, 10);
        fine->setValue(5);
        slider->setRange(0, 100);
        slider->setValue(50);
        track->setMinimumWidth(120);
        for (QWidget* w : std::initializer_list<QWidget*> {combo, spin, fine, slider, track, field}) {
            column->addSpacing(300);
            column->addWidget(w);
        }
        column->addSpacing(300);
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        scroll->resize(300, 400);
        scroll->show();
        QApplication::setActiveWindow(scroll.get());
        // The window gives its first control the focus; the text field takes it here.
        field->setFocus(Qt::OtherFocusReason);
    }
    QScrollBar* bar() const { return scroll->verticalScrollBar(); }
    // The setting each control holds, as one number.
    std::function<double()> valueOf(QWidget* w) const
    {
        if (w == combo)
            return [this] { return double(combo->currentIndex()); };
        if (w == spin)
            return [this] { return double(spin->value()); };
        if (w == fine)
            return [this] { return fine->value(); };
        if (w == slider)
            return [this] { return double(slider->value()); };
        return [this] { return track->value(); };
    }
};

class WheelGuardTest : public testing::Test {
protected:
    void SetUp() override { WheelGuard::install(); }
};

TEST_F(WheelGuardTest, TheWheelOverASettingWithoutTheFocusScrollsItsPanelAndChangesNothing)
{
    GuardedPanel panel;
    ASSERT_GT(panel.bar()->maximum(), 0) << "the column does not scroll";
    for (QWidget* control :
        std::initializer_list<QWidget*> {panel.combo, panel.spin, panel.fine, panel.slider, panel.track}) {
        SCOPED_TRACE(control->metaObject()->className());
        panel.bar()->setValue(0);
        panel.scroll->ensureWidgetVisible(control);
        ASSERT_FALSE(control->hasFocus());
        const std::function<double()> value = panel.valueOf(control);
        const double before = value();
        const int at = panel.bar()->value();
        const bool down = at < panel.bar()->maximum();
        notch(control, down);
        EXPECT_EQ(value(), before) << "the wheel changed the setting";
        EXPECT_NE(panel.bar()->value(), at) << "the panel did not scroll";
        EXPECT_EQ(panel.bar()->value() > at, down) << "the panel scrolled the wrong way";
        EXPECT_FALSE(control->hasFocus()) << "the wheel gave the control the focus";
    }
    EXPECT_FALSE(WheelGuard::passesOver(panel.field)) << "a text field is no setting";
}

TEST_F(WheelGuardTest, AControlWithTheFocusTakesTheWheel)
{
    GuardedPanel panel;
    const struct {
        QWidget* control;
        double after; // the setting after one notch down
    } cases[] = {
        {panel.combo, 2},
        {panel.spin, 49},
        {panel.slider, 47},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        if (c.control == panel.combo)
            panel.combo->setCurrentIndex(1);
        panel.scroll->ensureWidgetVisible(c.control);
        c.control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.control->hasFocus());
        EXPECT_FALSE(WheelGuard::passesOver(c.control));
        const int at = panel.bar()->value();
        notch(c.control);
        EXPECT_EQ(panel.valueOf(c.control)(), c.after);
        EXPECT_EQ(panel.bar()->value(), at) << "the panel scrolled under a focused control";
    }
}

TEST_F(WheelGuardTest, TheWheelGivesNoSettingTheFocusButClicksAndTabStill)
{
    GuardedPanel panel;
    for (QWidget* control : std::initializer_list<QWidget*> {panel.combo, panel.spin, panel.slider}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
        EXPECT_EQ(control->focusPolicy() & Qt::StrongFocus, Qt::StrongFocus);
    }
    // A control made after the guard was installed is held the same way once shown.
    QComboBox late;
    late.show();
    EXPECT_NE(late.focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
    // A scroll bar is no setting: it scrolls as it always did.
    EXPECT_FALSE(WheelGuard::passesOver(panel.bar()));
}

TEST_F(WheelGuardTest, AWheelNoPanelTakesIsSpentWithoutChangingTheSetting)
{
    // A box in a window of its own with nothing to scroll.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    column->addWidget(combo);
    window.show();
    notch(combo);
    EXPECT_EQ(combo->currentIndex(), 0);
}

} // namespace

} // namespace tx::test
