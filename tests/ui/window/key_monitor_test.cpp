/*
 * Checks how key presses become editor actions, and which presses are left for text fields, menus
 * and dialogs. Most tests pass a Press straight to handle(), whose result tells whether the key
 * was consumed, and then look at the model, player, settings or recorded links. Hidden sequences
 * are timed by the fixture's clock, which moves only when a test advances it. The last two tests
 * install the monitor as the application's event filter and send real key events, so focus,
 * shortcuts and event propagation take part; they need an active window first.
 */
#include "ui/window/key_monitor.h"

#include "editor/interaction.h"
#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/theme/settings_hub.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

using Press = KeyMonitor::Press;

class KeyMonitorTest : public EditOps {
protected:
    void SetUp() override
    {
        // The model has to exist before the monitor is given its pointer.
        makeReady();
        WindowServices services;
        // Records the link in place of opening a browser.
        services.openUrl = [this](const QUrl& url) { opened.append(url); };
        monitor = std::make_unique<KeyMonitor>(clock, hub, services, model.get());
    }

    static Press key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, QString text = {})
    {
        return Press {k, mods, std::move(text), false};
    }
    // Builds the press a typed character would give. Letters of either case map onto Qt's key
    // codes, so 'q' is Key_A + 16, which is Key_Q; a digit's code equals its Qt key already. This
    // holds for ASCII only.
    static Press chr(QChar c, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const int k = c.isLetter() ? Qt::Key_A + (c.toLower().unicode() - 'a') : c.unicode();
        return Press {k, mods, QString(c), false};
    }
    // The clock stands still between characters, so a sequence typed this way never runs out of
    // time.
    void type(const QString& text)
    {
        for (QChar c : text)
            monitor->handle(chr(c));
    }

    // Members are destroyed in reverse order, so the monitor goes before the hub and the hub
    // before the defaults it was built on.
    Defaults defaults;
    SettingsHub hub {defaults};
    QList<QUrl> opened;
    std::unique_ptr<KeyMonitor> monitor;
};

TEST_F(KeyMonitorTest, TextFocusAndCommandModifiersPassEverything)
{
    load(sample());
    const Project before = model->project();
    for (int k : {int(Qt::Key_Space), int(Qt::Key_Backspace), int(Qt::Key_Left), int(Qt::Key_B)}) {
        Press typing = key(k);
        typing.textFocus = true;
        // The query comes before the action: wouldConsume() and handle() have to agree on the same
        // press.
        EXPECT_FALSE(monitor->wouldConsume(typing)) << k;
        EXPECT_FALSE(monitor->handle(typing)) << k;
        for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
            EXPECT_FALSE(monitor->wouldConsume(key(k, mod))) << k;
            EXPECT_FALSE(monitor->handle(key(k, mod))) << k;
        }
    }
    // Typed inside a text field, a hidden sequence does nothing.
    for (QChar c : QStringLiteral("quz")) {
        Press p = chr(c);
        p.textFocus = true;
        monitor->handle(p);
    }
    EXPECT_FALSE(model->showCredits());
    EXPECT_FALSE(model->interaction().bladeMode());
    EXPECT_EQ(model->project(), before);
}

TEST_F(KeyMonitorTest, ShiftBTogglesTheBladeWithBothSentences)
{
    EXPECT_TRUE(monitor->handle(key(Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"))));
    EXPECT_TRUE(model->interaction().bladeMode());
    EXPECT_EQ(model->status(), KeyMonitor::bladeOnStatus);
    // Shift makes no difference to this key: the blade goes on with it and off without it.
    EXPECT_TRUE(monitor->handle(key(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"))));
    EXPECT_FALSE(model->interaction().bladeMode());
    EXPECT_EQ(model->status(), QStringLiteral("Blade off."));
}

TEST_F(KeyMonitorTest, ShiftRightStepsOneSecondOfFrames)
{
    Project p = sample();
    // Set before loading, so that a second is 25 frames and not the sample's own rate.
    p.settings.fps = 25;
    load(p);
    ASSERT_TRUE(monitor->handle(key(Qt::Key_Right, Qt::ShiftModifier)));
    ASSERT_FALSE(player->seeks.empty());
    EXPECT_DOUBLE_EQ(player->seeks.back().time, 1.0); // 25 frames at 25 fps
    landSeek();
    ASSERT_TRUE(monitor->handle(key(Qt::Key_Left)));
    // One frame back from 1.0 at 25 fps is 1/25 s, so the seek goes to 0.96.
    EXPECT_DOUBLE_EQ(player->seeks.back().time, 1.0 - 1.0 / 25);
}

TEST_F(KeyMonitorTest, ShiftDeleteRipplesAndDeleteLeavesTheGap)
{
    for (int k : {int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        load(sample());
        model->setSelection(Selection::clip(clips(2)[0].id));
        ASSERT_TRUE(monitor->handle(key(k, Qt::ShiftModifier)));
        ASSERT_EQ(clips(2).size(), 1);
        EXPECT_DOUBLE_EQ(clips(2)[0].start, 0) << k; // B moved into A's place

        // Loaded afresh because the ripple above already removed a clip. This time B has to stay
        // at 5.
        load(sample());
        model->setSelection(Selection::clip(clips(2)[0].id));
        ASSERT_TRUE(monitor->handle(key(k)));
        ASSERT_EQ(clips(2).size(), 1);
        EXPECT_DOUBLE_EQ(clips(2)[0].start, 5) << k;
    }
}

TEST_F(KeyMonitorTest, EscapeHidesTheCreditsOnlyThenLeavesTheBlade)
{
    // The blade and a cut selection are set up before the credits, so the first Escape has several
    // things it could dismiss and must take only the credits.
    model->interaction().setBladeMode(true);
    const QSet<QUuid> cuts {QUuid::createUuid()};
    model->setSelectedCuts(cuts);
    type(QStringLiteral("quz"));
    ASSERT_TRUE(model->showCredits());
    EXPECT_TRUE(monitor->handle(key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"))));
    EXPECT_FALSE(model->showCredits());
    EXPECT_TRUE(model->interaction().bladeMode());
    EXPECT_EQ(model->selectedCuts(), cuts);
    // With the credits gone, one press leaves the blade and clears the selected cuts together.
    monitor->handle(key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));
    EXPECT_FALSE(model->interaction().bladeMode());
    EXPECT_TRUE(model->selectedCuts().isEmpty());
}

TEST_F(KeyMonitorTest, CreditsNeedTheSequenceWithinFourSeconds)
{
    monitor->handle(chr('q'));
    clock.advance(1.9);
    monitor->handle(chr('u'));
    clock.advance(2.09);
    monitor->handle(chr('z'));
    EXPECT_TRUE(model->showCredits()) << "3.99 s from first to last";
    // Hidden again, or the second half would find the credits already showing.
    model->setShowCredits(false);

    monitor->handle(chr('q'));
    clock.advance(2.0);
    monitor->handle(chr('u'));
    // Exactly 4.0 s is already too late: the limit itself is excluded. Time counts from the first
    // key to the last, so two pauses of 2.0 s fail although each is well under the limit.
    clock.advance(2.0);
    monitor->handle(chr('z'));
    EXPECT_FALSE(model->showCredits()) << "4.0 s from first to last";
}

TEST_F(KeyMonitorTest, AnotherKeyInBetweenBreaksTheSequence)
{
    monitor->handle(chr('q'));
    // Carries no text, yet it must still reset the sequence; otherwise q, u and z would count as
    // unbroken.
    monitor->handle(key(Qt::Key_Left));
    monitor->handle(chr('u'));
    monitor->handle(chr('z'));
    EXPECT_FALSE(model->showCredits());
}

TEST_F(KeyMonitorTest, RainbowTwiceSwitchesOnAndBack)
{
    // A look chosen beforehand shows that the second run brings back the earlier look.
    hub.setLookId(QStringLiteral("crimson"));
    type(QStringLiteral("292"));
    EXPECT_EQ(hub.lookId(), QStringLiteral("rainbow"));
    EXPECT_EQ(model->status(), KeyMonitor::rainbowOnStatus);
    type(QStringLiteral("292"));
    EXPECT_EQ(hub.lookId(), QStringLiteral("crimson"));
    EXPECT_EQ(model->status(), QStringLiteral("Zephyrn Rainbow off."));
}

TEST_F(KeyMonitorTest, WebPageSequenceOpensTheTeamPage)
{
    type(QStringLiteral("653"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(KeyMonitor::vipPage));
    EXPECT_EQ(model->status(), KeyMonitor::vipStatus);
}

TEST_F(KeyMonitorTest, SequenceDigitsAreSwallowedOthersPass)
{
    // 5 belongs to the sequence 653, so it is swallowed even when typed alone; 1 and x belong to
    // none of the sequences tested here.
    EXPECT_TRUE(monitor->handle(chr('5')));
    EXPECT_FALSE(monitor->handle(chr('1')));
    EXPECT_FALSE(monitor->handle(chr('x')));
    // With Shift a key never takes part in a sequence: Shift-Z reaches the menu.
    EXPECT_FALSE(monitor->wouldConsume(key(Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"))));
    EXPECT_FALSE(monitor->handle(key(Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Z"))));
}

TEST_F(KeyMonitorTest, NoModelPassesEverything)
{
    WindowServices services;
    // Built without a model, so even Space, which the editor would otherwise use, has to pass.
    KeyMonitor orphan(clock, hub, services);
    EXPECT_FALSE(orphan.handle(key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "))));
}

// The monitor as the application's event filter: consumed keys beat menu shortcuts, text fields
// keep their keys, and unconsumed shortcuts still fire.
TEST_F(KeyMonitorTest, AsEventFilterItBeatsMenuShortcutsOncePerPress)
{
    load(sample());
    QMainWindow window;
    auto* field = new QLineEdit(QStringLiteral("abc"));
    auto* plain = new QWidget;
    plain->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(field);
    layout->addWidget(plain);
    window.setCentralWidget(column);
    int deletes = 0;
    int fits = 0;
    // Backspace is wanted by both this action and the monitor, while Shift-Z is wanted by the menu
    // alone. The counters show which side got each press.
    auto* del = window.addAction(QStringLiteral("Delete Clip"));
    del->setShortcut(QKeySequence(Qt::Key_Backspace));
    QObject::connect(del, &QAction::triggered, [&] { ++deletes; });
    auto* fit = window.addAction(QStringLiteral("Fit"));
    fit->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Z));
    QObject::connect(fit, &QAction::triggered, [&] { ++fits; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    qApp->installEventFilter(monitor.get());

    plain->setFocus();
    model->setSelection(Selection::clip(clips(2)[0].id));
    // QTest sends a shortcut override before the key press itself, and the filter sees both. The
    // clip must go once, and the menu action must not fire as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(clips(2).size(), 1) << "the monitor deleted the clip once";
    // A key event that nobody accepts is offered to each parent in turn and passes the
    // application's filter each time. As B is a toggle, a second pass would switch the blade off
    // again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    EXPECT_TRUE(model->interaction().bladeMode()) << "propagation to parents must not toggle it back";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ShiftModifier);
    EXPECT_EQ(fits, 1);

    field->setFocus();
    // Puts the cursor at the end with nothing selected, so Backspace removes just the c.
    field->end(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(deletes, 0);
    // The application object outlives this test, so the filter is taken off by hand.
    qApp->removeEventFilter(monitor.get());
}

// Dialogs keep their keys: Escape closes the Settings window (a plain dialog) and a modal one,
// and Space in them neither plays nor is swallowed; back in the main window the monitor acts again.
TEST_F(KeyMonitorTest, DialogsGetTheirOwnKeys)
{
    load(sample());
    QMainWindow window;
    auto* plain = new QWidget;
    plain->setFocusPolicy(Qt::StrongFocus);
    window.setCentralWidget(plain);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    qApp->installEventFilter(monitor.get());
    // Serves as a probe: an Escape that leaked from a dialog to the editor would switch the blade
    // off.
    model->interaction().setBladeMode(true);

    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "settings");
        QDialog dialog(&window);
        auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
        int pressed = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
        // open() makes the dialog modal to its window, while show() leaves it modeless; both have
        // to keep their keys.
        if (modal)
            dialog.open();
        else
            dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button);

        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(pressed, 1) << "Space presses the dialog's button";
        EXPECT_FALSE(model->playing());
        QTest::keyClick(button, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible()) << "Escape closes the dialog";
        EXPECT_TRUE(model->interaction().bladeMode()) << "and does not reach the editor";
    }

    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    plain->setFocus();
    // The blade is still on from before the dialogs, so this Escape proves that the monitor acts
    // again once the main window is active.
    QTest::keyClick(plain, Qt::Key_Escape);
    EXPECT_FALSE(model->interaction().bladeMode());
    QTest::keyClick(plain, Qt::Key_B);
    EXPECT_TRUE(model->interaction().bladeMode());
    qApp->removeEventFilter(monitor.get());
}

} // namespace
} // namespace tx::test
