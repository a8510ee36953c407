// Typed values and frame steps in the composed program, offscreen: with SNAP on, the inspector's
// typed Start and Length are kept beside an edge a drag would snap to, and right-arrow steps from
// the start show frame n while the viewer's timecode reads n.
#include "app_driver.h"

#include "editor/frame_grid.h"
#include "editor/timecode.h"
#include "ui/inspector/clip_section.h"
#include "ui/window/timecode_box.h"

#include <QLabel>
#include <QLineEdit>

namespace tx::test {
namespace {

class AppFrameRule : public AppDriver {
protected:
    // Types `text` over the whole of `field` and presses Return.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(AppFrameRule, TheInspectorKeepsATypedStartAndLengthWithSnapOn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // At 25 fps on the video track: A ends at 1.19 s, B plays 3–5 s, C starts at 6 s.
    Project p = model().project();
    p.settings.fps = 25;
    p.tracks[videoTrack()].clips = {solidClip(QStringLiteral("A"), RGBA {1, 0, 0, 1}, 0, 1.19),
        solidClip(QStringLiteral("B"), RGBA {0, 1, 0, 1}, 3, 2),
        solidClip(QStringLiteral("C"), RGBA {0, 0, 1, 1}, 6, 2)};
    (void)model().edit(QStringLiteral("Add clips"), wholeDocument(), [&](Project& q) { q = p; });
    model().viewport().setPps(80); // 0.1 s within snapping reach
    model().setSnapping(true);
    const QUuid b = clipNamed(QStringLiteral("B"))->id;
    model().setSelection(Selection::clip(b));
    ASSERT_TRUE(waitUntil([&] { return clipSection() != nullptr; }, 5000)) << "no Clip section shown";

    // 1.20 s is 0.01 s from A's end: a drag would snap there, the typed value stays.
    typeInto(clipSection()->startField(), ClipSection::number(1.2));
    EXPECT_DOUBLE_EQ(clipNamed(QStringLiteral("B"))->start, 1.2) << model().status().toStdString();
    ASSERT_TRUE(waitUntil([&] { return clipSection() != nullptr; }, 5000));
    EXPECT_EQ(clipSection()->startField()->text(), ClipSection::number(1.2));

    // A length of 4.72 s ends B at 5.92 s, 0.08 s before C: kept too.
    typeInto(clipSection()->lengthField(), ClipSection::number(4.72));
    EXPECT_DOUBLE_EQ(clipNamed(QStringLiteral("B"))->duration, 4.72) << model().status().toStdString();
    EXPECT_DOUBLE_EQ(clipNamed(QStringLiteral("C"))->start, 6.0);
    EXPECT_TRUE(model().snapping()) << "snapping stays on for drags";
}

TEST_F(AppFrameRule, RightArrowStepsShowAndReadEachFrame)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Project p = model().project();
    p.tracks[videoTrack()].clips = {solidClip(QStringLiteral("Blue"), RGBA {0, 0, 1, 1}, 0, 10)};
    (void)model().edit(QStringLiteral("Add clips"), wholeDocument(), [&](Project& q) { q = p; });
    const std::int64_t fps = model().project().settings.fps;
    ASSERT_EQ(fps, 30);
    app->window().setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Home);
    ASSERT_EQ(model().playhead(), 0.0);

    QLabel* readout = nullptr;
    for (TimecodeBox* box : app->window().findChildren<TimecodeBox*>())
        if (box->isVisible())
            readout = box->readout();
    ASSERT_NE(readout, nullptr) << "no timecode on screen";
    for (int n = 1; n <= 36; ++n) {
        key(Qt::Key_Right);
        ASSERT_EQ(FrameGrid::shownFrame(model().playhead(), fps), n);
        ASSERT_EQ(readout->text(), QString::asprintf("00:00:%02d:%02d", n / 30, n % 30)) << n << " steps";
    }
    // Shift with the left arrow goes back a second's worth of frames, to frame 6.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : static_cast<QWidget*>(&app->window()), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(readout->text(), QStringLiteral("00:00:00:06"));
}

} // namespace
} // namespace tx::test
