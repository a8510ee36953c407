/*
 * Checks the parts a sheet is put together from: a footer row with a hint and two buttons, an
 * inset column on a painted ground, and a handler that turns Escape, Return and Enter into
 * callbacks. The key tests send made-up events straight to a widget, without showing a window.
 * They read both the callback counts and whether the key was taken, since a key no one takes has
 * to stay free for others.
 */
#include "ui/kit/sheet_parts.h"
#include "ui/theme/tfonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace tx {
namespace {

// A key the way the window system hands it: to the focus widget, going up to its parents while
// no one takes it. Returns whether someone took it.
bool press(QWidget* receiver, int key)
{
    // QWidget ignores key presses by default, so a flag still unset after delivery means that no
    // widget up to the window took the key.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
    return event.isAccepted();
}

TEST(SheetFooter, HintThenCancelThenTheDefaultButtonInTheSheet)
{
    QWidget sheet;
    const Look look = Look::studio();
    const SheetFooter footer = sheetFooter(
        &sheet, QStringLiteral("Nothing is lost."), 10.5, QStringLiteral("Go"), look, Qt::AlignVCenter);

    // Asserted, because itemAt() returns null past the end and the lines below dereference it.
    ASSERT_EQ(footer.row->count(), 3);
    EXPECT_EQ(footer.row->itemAt(0)->widget(), footer.hint);
    EXPECT_EQ(footer.row->itemAt(1)->widget(), footer.cancel);
    EXPECT_EQ(footer.row->itemAt(2)->widget(), footer.confirm);
    // Only the hint stretches, which keeps both buttons at their own width at the end of the row.
    EXPECT_EQ(footer.row->stretch(0), 1);
    EXPECT_EQ(footer.row->stretch(1), 0);
    EXPECT_EQ(footer.row->stretch(2), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(footer.row->itemAt(i)->alignment(), Qt::AlignVCenter) << i;

    EXPECT_EQ(footer.hint->text(), QStringLiteral("Nothing is lost."));
    EXPECT_TRUE(footer.hint->wordWrap());
    EXPECT_EQ(footer.hint->font(), TFonts::body(10.5));
    EXPECT_EQ(footer.hint->palette().color(QPalette::WindowText), look.soft);
    EXPECT_EQ(footer.cancel->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(footer.cancel->isDefault());
    EXPECT_EQ(footer.confirm->text(), QStringLiteral("Go"));
    EXPECT_TRUE(footer.confirm->isDefault());
    for (QWidget* w : {static_cast<QWidget*>(footer.hint), static_cast<QWidget*>(footer.cancel),
             static_cast<QWidget*>(footer.confirm)})
        EXPECT_EQ(w->parentWidget(), &sheet);
    // The row was never set as a layout of the sheet, so it is deleted here; the three widgets are
    // the sheet's children and go with it.
    delete footer.row;
}

TEST(SheetFooter, WithoutAnAlignmentTheItemsFillTheirPlace)
{
    QWidget sheet;
    const SheetFooter footer = sheetFooter(&sheet, QString(), 11, QString(), Look::studio());
    for (int i = 0; i < footer.row->count(); ++i)
        EXPECT_EQ(footer.row->itemAt(i)->alignment(), Qt::Alignment()) << i;
    EXPECT_TRUE(footer.confirm->text().isEmpty());
    delete footer.row;
}

TEST(SheetColumn, PaintsTheGroundAndInsetsTheColumn)
{
    QWidget sheet;
    const Look look = Look::studio();
    QVBoxLayout* column = sheetColumn(&sheet, look, 20);
    // As the sheet's layout the column belongs to the sheet, so this test deletes nothing.
    EXPECT_EQ(sheet.layout(), column);
    EXPECT_TRUE(sheet.autoFillBackground());
    EXPECT_EQ(sheet.palette().color(QPalette::Window), look.bg);
    EXPECT_EQ(column->contentsMargins(), QMargins(20, 20, 20, 20));
    EXPECT_EQ(column->spacing(), 14);
}

// The counts are for a single press; taken is what press() must return for it.
struct KeyCase {
    int key;
    int cancels;
    int confirms;
    bool taken;
};

class SheetKeysCase : public ::testing::TestWithParam<KeyCase> { };

TEST_P(SheetKeysCase, EscapeCancelsReturnAndEnterConfirmOthersGoOn)
{
    const KeyCase c = GetParam();
    QWidget sheet;
    auto* field = new QLabel(&sheet); // a child that takes no key: presses go on to the sheet
    int cancels = 0;
    int confirms = 0;
    new SheetKeys(
        &sheet, [&] { ++cancels; }, [&] { ++confirms; });

    EXPECT_EQ(press(&sheet, c.key), c.taken);
    EXPECT_EQ(press(field, c.key), c.taken);
    // Each key is pressed twice, on the sheet and on its child, so Escape gives 2 cancels and 0
    // confirms, and Space gives 0 of both.
    EXPECT_EQ(cancels, 2 * c.cancels);
    EXPECT_EQ(confirms, 2 * c.confirms);
}

INSTANTIATE_TEST_SUITE_P(Keys, SheetKeysCase,
    ::testing::Values(KeyCase {Qt::Key_Escape, 1, 0, true}, KeyCase {Qt::Key_Return, 0, 1, true},
        KeyCase {Qt::Key_Enter, 0, 1, true}, KeyCase {Qt::Key_Space, 0, 0, false},
        KeyCase {Qt::Key_A, 0, 0, false}));

TEST(SheetKeys, AChildThatTakesTheKeyKeepsIt)
{
    QWidget sheet;
    auto* button = new QPushButton(QStringLiteral("Go"), &sheet);
    // Outside a QDialog a push button is not auto-default, so it has to be made the default to
    // click on Return.
    button->setDefault(true);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    int confirms = 0;
    new SheetKeys(
        &sheet, [] {}, [&] { ++confirms; });
    // The default button with the focus clicks itself on Return; the sheet never sees the key.
    EXPECT_TRUE(press(button, Qt::Key_Return));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(confirms, 0);
}

TEST(SheetKeys, ReturnGoesOnWhileTheDefaultActionIsNotReady)
{
    QWidget sheet;
    bool ready = false;
    int cancels = 0;
    int confirms = 0;
    // The last callback is asked at the time of the press, so changing ready below works without a
    // new handler.
    new SheetKeys(
        &sheet, [&] { ++cancels; }, [&] { ++confirms; }, [&] { return ready; });

    EXPECT_FALSE(press(&sheet, Qt::Key_Return));
    EXPECT_FALSE(press(&sheet, Qt::Key_Enter));
    EXPECT_EQ(confirms, 0);
    EXPECT_TRUE(press(&sheet, Qt::Key_Escape));
    EXPECT_EQ(cancels, 1); // Escape does not wait for the default action

    ready = true;
    EXPECT_TRUE(press(&sheet, Qt::Key_Return));
    EXPECT_EQ(confirms, 1);
}

TEST(SheetKeys, AnActionMayDestroyTheSheet)
{
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        auto sheet = std::make_unique<QWidget>();
        // Clears itself when the sheet is destroyed, so the check below never touches a dead
        // widget.
        QPointer<QWidget> watch(sheet.get());
        auto* field = new QLabel(sheet.get());
        new SheetKeys(
            sheet.get(), [&] { sheet.reset(); }, [&] { sheet.reset(); });
        // The sheet and the field both die while the key is still being delivered, so nothing on
        // that path may use them once the action has run. The event itself lives in press(), which
        // can still read its flag.
        press(field, key);
        EXPECT_TRUE(watch.isNull()) << key;
    }
}

} // namespace
} // namespace tx
