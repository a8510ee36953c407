/*
 * Drives the reframe sheet as a user would, through its pickers, zoom slider, buttons and keys,
 * and reads back the options it would hand on. The fixture puts fake dialogs in place, loads a
 * project and builds the sheet with a callback that only counts closings. The sheet therefore
 * stays usable after it has "closed", and some tests close it twice. What a command did is read
 * from the project, the sequence names and the recorded alerts.
 */
#include "editor/dialog_fakes.h"
#include "support/editor_fixture.h"
#include "tools/looks/reframe_commands.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"
#include "ui/looks/reframe_sheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

namespace tx::test {

namespace {

// A 1920 × 1080 project with one wide clip whose file is missing, and the sheet over it.
class ReframeSheetTest : public EditOps {
protected:
    void SetUp() override
    {
        // The fakes go in before make(), so that they are already in place when the editor is set
        // up.
        hooks.dialogs = &dialogs;
        make();
        Project p;
        MediaItem m = media(4, false);
        p.media = {m};
        p.tracks[2].clips = {makeClip("Wide", 0, 4, m.id)};
        load(p);
        sheet = std::make_unique<ReframeSheet>(*model, Look::studio(), [this] { ++closes; });
        sheet->show();
    }
    void TearDown() override
    {
        // The sheet goes first, then the pool is drained, so that no reframe job started by a test
        // runs on into the next one.
        sheet.reset();
        reframeJobPool().waitForDone();
    }

    FakeDialogs dialogs;
    std::unique_ptr<ReframeSheet> sheet;
    // Counts calls of the close callback. Each test gets a fresh fixture, so it starts at 0.
    int closes = 0;
};

TEST_F(ReframeSheetTest, StartsFromTheDefaultsWithSizedShapes)
{
    EXPECT_EQ(sheet->target(), ReframeSheet::Target::newVersion);
    EXPECT_EQ(sheet->shape().value, ReframeShape::vertical);
    EXPECT_EQ(sheet->options(), ReframeOptions());
    EXPECT_EQ(sheet->zoomText(), "100%");
    QStringList shapes;
    for (int i = 0; i < sheet->shapePicker()->count(); ++i)
        shapes << sheet->shapePicker()->itemText(i);
    // The order matters as well as the words, since the other tests choose by index: shape 2 is
    // Portrait; target 0 is the new version, 1 the selected clip and 2 all clips.
    EXPECT_EQ(shapes,
        QStringList({"Vertical 9:16 \u00b7 1080\u00d71920 \u00b7 TikTok, Reels, Shorts, Stories",
            "Square 1:1 \u00b7 1080\u00d71080 \u00b7 Instagram and Facebook feed",
            "Portrait 4:5 \u00b7 1080\u00d71350 \u00b7 Instagram feed (takes up more of the screen)",
            "Widescreen 16:9 \u00b7 1920\u00d71080 \u00b7 YouTube, TV (from vertical footage)"}));
    QStringList targets;
    for (int i = 0; i < sheet->targetPicker()->count(); ++i)
        targets << sheet->targetPicker()->itemText(i);
    EXPECT_EQ(targets,
        QStringList({"Make a new version of this sequence in a new shape", "Reframe the selected clip",
            "Reframe every clip in this sequence"}));
}

TEST_F(ReframeSheetTest, TheShapePickerShowsOnlyForANewVersionAndKeepsItsChoice)
{
    // Portrait is picked first, then the target is moved away and back: the picker disappears and
    // returns, and the choice must survive being hidden.
    sheet->shapePicker()->setCurrentIndex(2);
    sheet->targetPicker()->setCurrentIndex(2);
    EXPECT_FALSE(sheet->shapePicker()->isVisible());
    sheet->targetPicker()->setCurrentIndex(0);
    EXPECT_TRUE(sheet->shapePicker()->isVisible());
    EXPECT_EQ(sheet->shape().value, ReframeShape::portrait);

    EXPECT_EQ(sheet->zoomRow()->readoutText(), "100%");
    SliderTrack* zoom = sheet->zoomRow()->slider();
    // The slider's text field has to be opened before it can be typed into, and Return commits the
    // number.
    zoom->openField();
    zoom->field()->setText(QStringLiteral("150"));
    QTest::keyClick(zoom->field(), Qt::Key_Return);
    sheet->followPicker()->setCurrentIndex(0);
    EXPECT_EQ(sheet->zoomText(), "150%");
    EXPECT_DOUBLE_EQ(sheet->options().zoom, 1.5);
    EXPECT_EQ(sheet->options().follow.value, ReframeOptions::Follow::calm);
    EXPECT_DOUBLE_EQ(sheet->options().step, 1.0 / 3);
    EXPECT_EQ(sheet->zoomRow()->readoutText(), "150%");

    // A key step moves half a percent: the options take the whole percent the read-out shows.
    for (const auto& [key, shown, percent] :
        {std::tuple {Qt::Key_Left, "150%", 150}, {Qt::Key_Left, "149%", 149}, {Qt::Key_Left, "149%", 149},
            {Qt::Key_Left, "148%", 148}, {Qt::Key_Right, "149%", 149}}) {
        // From 150 the slider goes to 149.5, 149, 148.5, 148 and back to 148.5. Halves round up,
        // so the first step still shows 150% and the third still shows 149%.
        QTest::keyClick(zoom, key);
        SCOPED_TRACE(zoom->value());
        EXPECT_EQ(sheet->zoomRow()->readoutText(), shown);
        EXPECT_EQ(sheet->zoomText(), shown);
        // The zoom follows the rounded figure, not the slider: at 148.5 the options hold 1.49, not
        // 1.485.
        EXPECT_DOUBLE_EQ(sheet->options().zoom, percent / 100.0);
    }
}

TEST_F(ReframeSheetTest, CancelAndEscapeCloseWithoutAChange)
{
    // A full copy, so that a change anywhere in the project would show in the comparison.
    const Project before = project();
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    // Escape goes to the same sheet that Cancel has just closed, so the count reaches 2.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(project(), before);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(ReframeSheetTest, ReframeStartsTheChosenCommandThenCloses)
{
    QTest::mouseClick(sheet->reframeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(model->sequenceNames().first().second, "Main cut (Vertical 9:16)");
    // The project now open is the new 1080 × 1920 version, not the wide one the test began with.
    EXPECT_EQ(project().settings.height, 1920);

    // Back in the wide original the selected clip already has the frame's shape: the command says
    // so once the sheet has closed.
    (void)model->switchSequence((*project().otherSequences)[0].id);
    // The id is read after the switch, so it belongs to the clip in the wide original.
    model->setSelection(Selection::clip(project().tracks[2].clips[0].id));
    sheet->targetPicker()->setCurrentIndex(1);
    // Return on the sheet does the same as its Reframe button, this time with the selected clip as
    // the target.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 2);
    // A hard stop, because the next line reads the first alert and there must be one.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, "This clip already fills the frame");
}

} // namespace

} // namespace tx::test
