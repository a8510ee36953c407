// The small views bound to the editor model: the transport's timecode box and the HISTORY panel.
#include "support/editor_fixture.h"
#include "ui/kit/kit_test_support.h"

#include "editor/timecode_box_model.h"
#include "ui/theme/tfonts.h"
#include "ui/window/history_list.h"
#include "ui/window/history_row_button.h"
#include "ui/window/timecode_box.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace tx::test {

namespace {

// Starts each test with the sample project loaded, so the views under test have a playhead, a
// duration and a history to show.
class ModelViews : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReadyWith(sample()); // 8 s at 30 fps
    }

    // Makes an undoable change by renaming the first clip of the track at index 2, which must
    // therefore hold a clip. The name tells a test which point of the history the project is at.
    void edit(const QString& name)
    {
        (void)model->update(model->project().tracks[2].clips[0].id, [&](Clip& c) { c.name = name; });
    }
};

TEST_F(ModelViews, TimecodeBoxReadsThePlayheadAndJumpsToTheTypedTime)
{
    TimecodeBox box(*model, Look::studio(), true);
    box.resize(box.sizeHint());
    model->setPlayhead(1.5);
    // At 30 fps, 1.5 s is 45 frames: one second and 15 frames.
    EXPECT_EQ(box.readout()->text(), "00:00:01:15");
    EXPECT_EQ(box.duration()->text(), "/ 00:00:08:00");
    EXPECT_EQ(box.readout()->toolTip(), TimecodeBoxModel::helpTag);

    sendMouse(box.readout(), QEvent::MouseButtonPress, {3, 3});
    EXPECT_TRUE(box.state().editing());
    // The box is never shown, so isVisible() would be false for both children. isHidden() reports
    // whether a widget was hidden explicitly, which tells the readout and the field apart.
    EXPECT_TRUE(box.readout()->isHidden());
    EXPECT_FALSE(box.field()->isHidden());
    EXPECT_EQ(box.field()->text(), "00:00:01:15");
    EXPECT_EQ(box.field()->placeholderText(), "hh:mm:ss:ff");

    box.field()->setText("0:04");
    // QLineEdit emits textEdited only for the user's typing, not for setText, so the signal is
    // sent by hand.
    emit box.field()->textEdited("0:04");
    emit box.field()->returnPressed();
    EXPECT_FALSE(box.state().editing());
    EXPECT_FALSE(box.readout()->isHidden());
    // The jump goes through player seeks, which the fixture completes one at a time. The loop runs
    // until none is pending, so the playhead has settled when it is read.
    while (!player->inFlight.empty())
        landSeek();
    EXPECT_DOUBLE_EQ(model->playhead(), 4.0);
    EXPECT_EQ(box.readout()->text(), "00:00:04:00");
}

TEST_F(ModelViews, TimecodeBoxRejectsTextAndEscapeLeavesEverything)
{
    TimecodeBox viewer(*model, Look::studio(), true);
    TimecodeBox strip(*model, Look::studio(), false);
    viewer.goToRequested();
    // Both boxes get the same request, but only the one built with true opens its field.
    strip.goToRequested();
    EXPECT_TRUE(viewer.state().editing());
    EXPECT_FALSE(strip.state().editing());

    viewer.field()->setText("soon");
    emit viewer.field()->textEdited("soon");
    emit viewer.field()->returnPressed();
    EXPECT_EQ(model->status(), TimecodeBoxModel::hint);
    EXPECT_DOUBLE_EQ(model->playhead(), 0);

    // Asks for the field again, so that Escape meets an open one whatever the rejected text left
    // behind.
    viewer.goToRequested();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(viewer.field(), &escape);
    EXPECT_FALSE(viewer.state().editing());
    EXPECT_DOUBLE_EQ(model->playhead(), 0);
}

TEST_F(ModelViews, HistoryShowsOnlyTheStartWhenNothingWasDone)
{
    HistoryList history(*model, Look::studio());
    // Row 0 is the state before any step, so there is one row more than there are steps and the
    // list is never empty.
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_EQ(history.rowAt(0)->accessibleName(), "0. Start of session");
    EXPECT_TRUE(history.rowAt(0)->row().current);
    EXPECT_EQ(history.rowAt(0)->marker(), "arrowtriangle.right.fill");
}

TEST_F(ModelViews, HistoryRowsJumpBackAndForward)
{
    HistoryList history(*model, Look::studio());
    edit("one");
    edit("two");
    edit("three");
    model->undo();
    // Three steps and the start give four rows. After one undo, row 2 is current, row 3 is an
    // undone step drawn fainter, and row 1 lies in the past.
    ASSERT_EQ(history.rowCount(), 4);
    EXPECT_TRUE(history.rowAt(2)->row().current);
    EXPECT_DOUBLE_EQ(history.rowAt(3)->opacity(), 0.45);
    EXPECT_DOUBLE_EQ(history.rowAt(2)->opacity(), 1.0);
    EXPECT_EQ(history.rowAt(1)->marker(), "circle.fill");

    HistoryRowButton* kept = history.rowAt(1);
    emit history.rowAt(3)->clicked();
    EXPECT_EQ(model->project().tracks[2].clips[0].name, "three");
    EXPECT_TRUE(history.rowAt(3)->row().current);
    EXPECT_EQ(history.rowAt(1), kept); // rows are kept by number

    // A single click on the start undoes all three steps, and they remain available for redo.
    emit history.rowAt(0)->clicked();
    EXPECT_EQ(model->undoStack().size(), 0u);
    EXPECT_EQ(model->redoStack().size(), 3u);
    EXPECT_TRUE(history.rowAt(0)->row().current);

    // A click on the current row changes nothing.
    const int version = model->historyVersion();
    emit history.rowAt(0)->clicked();
    EXPECT_EQ(model->historyVersion(), version);
}

TEST_F(ModelViews, HistoryScrollsTheCurrentRowToTheBottomWhenShown)
{
    for (int i = 0; i < 40; ++i) {
        edit(QStringLiteral("step %1").arg(i));
        scheduler.advance(1); // apart enough not to merge into one step
    }
    // Leaves 39 of 40 steps done, so row 39 is current with row 40 below it. This tells scrolling
    // to the current row apart from scrolling to the end.
    model->undo();
    HistoryList history(*model, Look::studio());
    history.show();
    QScrollArea* area = history.scrollArea();
    ASSERT_EQ(history.rowCount(), 41);
    HistoryRowButton* current = history.rowAt(39);
    ASSERT_TRUE(current->row().current);
    // The row's geometry is in the coordinates of the scrolled content; subtracting the scroll
    // value gives its place in the viewport, whose last pixel line is height - 1.
    const int bottomInView = current->geometry().bottom() - area->verticalScrollBar()->value();
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_NEAR(bottomInView, area->viewport()->height() - 1, 1);
}

// Relative luminance, from 0 for black to 1 for white: each sRGB channel is made linear, then
// weighted. The weights add up to 1, so a grey of 0.5 gives about 0.214.
double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    c = c.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours, 1 (same) to 21 (black on white).
double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The rows sit on the panel's own fill, not on a style's grey under the scroll area, and their
// text stands out from it in every look: the strongest text pixel of a past row and of the
// current row (on its tinted plate) reaches a contrast of 4.5 against the row's background.
TEST_F(ModelViews, HistoryRowsAreReadableOnThePanelInEveryLook)
{
    edit("one");
    edit("two");
    for (const Look& look : everyLook()) {
        SCOPED_TRACE(look.id.toStdString());
        HistoryList history(*model, look);
        history.show();
        const QImage image = grabImage(&history);
        ASSERT_EQ(history.rowCount(), 3);
        const QFontMetricsF metrics(TFonts::body(12));
        for (int index : {1, 2}) {
            HistoryRowButton* row = history.rowAt(index);
            const QRect box(row->mapTo(&history, QPoint(0, 0)), row->size());
            EXPECT_GE(box.height(), metrics.height() + 8 - 1) << "one line of 12 px text padded by 4 px";
            EXPECT_LE(box.height(), 2 * metrics.height() + 8);
            // Past the text, the row shows its background only.
            const QColor fill = image.pixelColor(box.right() - 3, box.center().y());
            if (!row->row().current) {
                EXPECT_TRUE(sameColour(fill, look.panelBottom)) << "row " << index;
            }
            // Starts at 1, the lowest ratio contrast can return. The maximum is taken because
            // smoothed glyph edges blend into the background and would pull an average down.
            double strongest = 1;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left() + 20; x < box.left() + box.width() / 2; ++x)
                    strongest = std::max(strongest, contrast(image.pixelColor(x, y), fill));
            EXPECT_GE(strongest, 4.5) << "row " << index;
        }
    }
}

} // namespace

} // namespace tx::test
