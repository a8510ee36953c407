/*
 * Types into the fields of the inspector's clip section and checks both what reaches the model and
 * what the fields show afterwards. SetUp places a six-second clip at 10 s and builds the section
 * directly, without the surrounding adjustments panel. Model changes are therefore handed over by
 * hand: a test calls publish() before it reads a field that should follow the model. current()
 * looks the clip up through id, so a test that loads another project has to replace both id and
 * the section.
 */
#include "ui/inspector/clip_section.h"

#include "inspector_fixture.h"
#include "support/scoped_settings.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class ClipSectionTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        InspectorFixture::SetUp();
        Project p;
        Clip c = makeClip(QStringLiteral("Interview"), 10, 6);
        // A nonzero in point lets the length test notice an edit that trims the source start by
        // mistake.
        c.inPoint = 1.25;
        p.tracks[2].clips = {c};
        load(p);
        id = c.id;
        section = std::make_unique<ClipSection>(*model, c, Look::studio());
        section->show();
    }
    // The section is built on *model, so it is destroyed here, before the members of the base
    // fixtures go.
    void TearDown() override { section.reset(); }

    // The model publishes; the adjustments hand the new state to the section.
    Clip current() const { return *model->clip(id); }
    void publish() { section->refresh(current()); }

    QUuid id;
    std::unique_ptr<ClipSection> section;
};

TEST_F(ClipSectionTest, ShowsTheClipsNameTimesAndInPoint)
{
    EXPECT_EQ(section->title(), "Clip");
    EXPECT_TRUE(section->isOpen());
    EXPECT_EQ(section->trailing(), nullptr);
    EXPECT_EQ(section->nameField()->text(), "Interview");
    EXPECT_EQ(section->nameField()->placeholderText(), "Name");
    EXPECT_EQ(section->startField()->text(), "10.00");
    EXPECT_EQ(section->lengthField()->text(), "6.00");
    EXPECT_EQ(section->inPointLabel()->text(), "In point 1.25 s");
}

TEST_F(ClipSectionTest, ATypedLengthMovesOnlyTheRightEdge)
{
    // The cases run in turn on the same clip, so its length goes 6, 4, 0.1, 2.5. A typed 0.05 is
    // raised to 0.1, which puts the end at 10.1 while the start stays at 10.
    struct Case {
        const char* typed;
        double duration;
    } cases[] = {{"4", 4}, {"0.05", 0.1}, {"2.5", 2.5}};
    for (const Case& c : cases) {
        type(section->lengthField(), QString::fromLatin1(c.typed));
        publish();
        const Clip clip = current();
        EXPECT_DOUBLE_EQ(clip.start, 10) << c.typed;
        EXPECT_NEAR(clip.end(), 10 + c.duration, 1e-9) << c.typed;
        EXPECT_EQ(clip.inPoint, 1.25) << c.typed;
        EXPECT_EQ(section->lengthField()->text(), ClipSection::number(c.duration)) << c.typed;
    }
}

TEST_F(ClipSectionTest, ATypedStartMovesTheClipOnItsTrackWithItsLinkedClip)
{
    load(linkedPair(2, 3));
    const Clip picture = clips(2)[0];
    id = picture.id;
    // The section from SetUp was built for a clip that the newly loaded project replaced, so a new
    // one is needed for the picture clip.
    section = std::make_unique<ClipSection>(*model, picture, Look::studio());
    section->show();
    type(section->startField(), QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(clips(2)[0].start, 6);
    EXPECT_DOUBLE_EQ(clips(3)[0].start, 6) << "the linked sound follows";
    EXPECT_EQ(project().tracks[2].clips.size(), 1) << "the clip stays on its track";
    // Both linked clips moved, yet the edit counts as a single step.
    EXPECT_EQ(steps(), 1u);
}

TEST_F(ClipSectionTest, AStartTypedOnALockedTrackIsRefusedOnTheStatusLine)
{
    (void)model->updateTrack(project().tracks[2].id, [](Track& t) { t.locked = true; });
    // Taken after the lock is set, so the comparison covers the typed start alone.
    const Project before = project();
    // Clearing the status first proves that the refusal text comes from this edit.
    model->setStatus({});
    type(section->startField(), QStringLiteral("6"));
    EXPECT_EQ(project(), before);
    EXPECT_EQ(model->status(), EditorModel::lockedRefusal);
    EXPECT_EQ(section->startField()->text(), "10.00") << "the field shows the start again";
}

TEST_F(ClipSectionTest, TextThatIsNoNumberChangesNothing)
{
    const Project before = project();
    type(section->startField(), QStringLiteral("soon"));
    EXPECT_EQ(project(), before);
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(section->startField()->text(), "10.00") << "the field shows the start again";

    // Leaving the field after Return commits nothing a second time.
    type(section->lengthField(), QStringLiteral("3"));
    ASSERT_EQ(steps(), 1u);
    // Moving the focus away also ends editing in the length field. If that committed again,
    // steps() would be 2.
    section->nameField()->setFocus();
    EXPECT_EQ(steps(), 1u);
}

TEST_F(ClipSectionTest, TheNameIsWrittenOnEveryKeystrokeAndMayBeCleared)
{
    section->nameField()->setFocus();
    // Puts the cursor behind the text with nothing selected, so the typed " 2" is appended instead
    // of replacing the name. No Return follows, because each keystroke is written at once.
    section->nameField()->end(false);
    QTest::keyClicks(section->nameField(), QStringLiteral(" 2"));
    EXPECT_EQ(current().name, "Interview 2");
    section->nameField()->selectAll();
    QTest::keyClick(section->nameField(), Qt::Key_Backspace);
    EXPECT_EQ(current().name, "");
    // An empty name has to survive the refresh; neither the old name nor a default may come back.
    publish();
    EXPECT_EQ(section->nameField()->text(), "");
}

TEST_F(ClipSectionTest, AFieldBeingTypedIntoIsNotOverwrittenByAPublish)
{
    QLineEdit* start = section->startField();
    start->setFocus();
    start->selectAll();
    // No Return yet, so the model still holds a start of 10 when the rename is published. The
    // focused field has to keep the 12, and Return then commits it.
    QTest::keyClicks(start, QStringLiteral("12"));
    (void)model->update(id, [](Clip& c) { c.name = QStringLiteral("Renamed"); });
    publish();
    EXPECT_EQ(start->text(), "12");
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(current().start, 12);
}

TEST_F(ClipSectionTest, DecimalCommaLocaleReadsAndWritesTheFieldsButNotTheInPoint)
{
    // The object needs a name so that it lives until the end of the test; an unnamed temporary
    // would be destroyed at the end of its own statement.
    const test::LocaleSwitch german(QLocale(QLocale::German, QLocale::Germany));
    (void)model->update(id, [](Clip& c) { c.inPoint = 2.5; });
    // Rebuilt under the new locale so that the fields are written with a comma from the start.
    section = std::make_unique<ClipSection>(*model, current(), Look::studio());
    section->show();
    EXPECT_EQ(section->startField()->text(), "10,00");
    EXPECT_EQ(section->inPointLabel()->text(), "In point 2.50 s");
    type(section->lengthField(), QStringLiteral("2,50"));
    EXPECT_DOUBLE_EQ(current().duration, 2.5);
    publish();
    EXPECT_EQ(section->lengthField()->text(), "2,50");
}

} // namespace

} // namespace tx::test
