/*
 * Checks the title, colour and project sections by working their widgets and reading the model
 * back. The title and colour tests show a clip through the shared section fixture, which also
 * answers the colour question with pickedColor and records in askedColors what was asked. The
 * project section needs no clip and is built directly on the model. Apart from single fields, the
 * tests count documentChanged signals and undo steps, so an edit split into several assignments
 * fails even when the final values are right.
 */
#include "ui/inspector/color_section.h"
#include "ui/inspector/project_section.h"
#include "ui/inspector/title_section.h"

#include "render/title_fonts.h"
#include "section_fixture.h"
#include "ui/inspector/color_well.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/value_row.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class TitleSectionTest : public SectionFixture {
protected:
    // Passing std::nullopt makes a title clip that stores no settings, which is a different case
    // from stored defaults.
    void showTitle(std::optional<TitleSettings> settings = TitleSettings())
    {
        Clip c = makeClip(QStringLiteral("Title"), 0, 5);
        c.kind = Clip::ClipKind::title;
        c.title = settings;
        show(c);
    }
    TitleSection* title() const { return section<TitleSection>(ClipAdjustments::Section::title); }
};

TEST_F(TitleSectionTest, DefaultsShowAsDesigned)
{
    showTitle();
    TitleSection* s = title();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Title");
    EXPECT_EQ(s->textEdit()->toPlainText(), "TITLE");
    EXPECT_EQ(s->fontMenu()->count(), 10);
    EXPECT_EQ(s->fontMenu()->currentText(), "Unbounded");
    EXPECT_EQ(s->slider("Size")->readoutText(), "120");
    EXPECT_EQ(s->slider("Weight")->readoutText(), "0.80");
    EXPECT_EQ(s->slider("Outline")->readoutText(), "0.00");
    EXPECT_EQ(s->slider("Shadow")->readoutText(), "0.50");
    EXPECT_EQ(s->alignment()->index(), 1);
    EXPECT_FALSE(s->backgroundBox()->isChecked());
    EXPECT_EQ(s->backgroundBox()->text(), "Background box");
    // These ends bound what a drag can store: EachControlSetsOneField slides to 1000 and gets 400.
    EXPECT_EQ(s->slider("Size")->slider()->lo(), 16);
    EXPECT_EQ(s->slider("Size")->slider()->hi(), 400);
    EXPECT_EQ(s->slider("Outline")->slider()->hi(), 12);
}

// The text box is a dark well: its words must be drawn in the look's text colour, not the style's
// dark default ink.
TEST_F(TitleSectionTest, TheTextIsDrawnInTheLooksInk)
{
    showTitle();
    QPlainTextEdit* edit = title()->textEdit();
    // Repeated wide letters give enough solid strokes to count, as the edges of thin ones blend
    // into the background.
    edit->setPlainText(QStringLiteral("HHHHHHHH"));
    edit->resize(240, 60);
    const QImage picture = edit->grab().toImage();
    const QColor ink = Look::studio().text;
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Each channel may differ by less than 40 of 255, which admits slightly blended pixels
            // and still rejects dark ink if the look's text colour is light.
            if (std::abs(c.red() - ink.red()) < 40 && std::abs(c.green() - ink.green()) < 40
                && std::abs(c.blue() - ink.blue()) < 40)
                ++inked;
        }
    EXPECT_GT(inked, 20);
}

TEST_F(TitleSectionTest, TheFontMenuShowsEachNameInTheFamilyTheRendererDrawsIt)
{
    showTitle();
    QComboBox* menu = title()->fontMenu();
    ASSERT_EQ(QStringList(TitleSection::fonts()).size(), 10);
    for (int i = 0; i < menu->count(); ++i) {
        const QString name = menu->itemText(i);
        EXPECT_EQ(name, TitleSection::fonts()[i]);
        const std::optional<QString> family = TitleFonts::installedFamily(name);
        // A font that is not installed on this machine has no family to compare, so its item is
        // passed over and the test does not depend on the machine's fonts.
        if (family) {
            EXPECT_EQ(menu->itemData(i, Qt::FontRole).value<QFont>().families().value(0), *family)
                << name.toStdString();
        }
    }
    // setCurrentIndex() alone does not send activated(), which Qt keeps for a user's choice, so
    // the test sends it by hand.
    menu->setCurrentIndex(7);
    emit menu->activated(7);
    EXPECT_EQ(current().title->font, "Menlo");
    (void)model->update(id, [](Clip& c) { c.title->font = QStringLiteral("Comic"); });
    EXPECT_EQ(menu->currentIndex(), -1) << "a stored font outside the ten matches no item";
}

TEST_F(TitleSectionTest, EachControlSetsOneField)
{
    showTitle();
    TitleSection* s = title();
    // Typing goes in at the caret, so it is put behind "TITLE" first.
    s->textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(s->textEdit(), "A");
    EXPECT_EQ(current().title->text, "TITLEA") << "every keystroke is stored";
    // The first letter has already gone through the model and back. If that refresh had set the
    // text anew, the caret would be at the start and this letter would land before the T.
    QTest::keyClicks(s->textEdit(), "B");
    EXPECT_EQ(current().title->text, "TITLEAB") << "and the caret stays where the user typed";

    slide(s->slider("Size")->slider(), 1000);
    EXPECT_DOUBLE_EQ(current().title->size, 400);
    press(s->alignment()->button(2));
    EXPECT_EQ(current().title->align, 2);

    // Ticking the box writes a fixed colour and unticking it clears the value. The red set further
    // down is lost by the first press, and the second one writes the fixed colour again.
    press(s->backgroundBox());
    EXPECT_EQ(current().title->background, (RGBA {0.03, 0.04, 0.07, 0.8}));
    press(s->backgroundBox());
    EXPECT_FALSE(current().title->background.has_value());
    (void)model->update(id, [](Clip& c) { c.title->background = RGBA {1, 0, 0, 1}; });
    press(s->backgroundBox());
    press(s->backgroundBox());
    EXPECT_EQ(current().title->background, (RGBA {0.03, 0.04, 0.07, 0.8})) << "always the same box colour";

    // Pure red at half opacity is the answer to the next colour question; the question itself must
    // start from the title's present colour, opaque white. The comparisons allow a small error
    // because QColor stores its channels as integers.
    pickedColor = QColor::fromHsvF(0, 1, 1, 0.5f);
    press(s->colorWell());
    ASSERT_EQ(askedColors.size(), 1);
    EXPECT_EQ(askedColors[0], QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_NEAR(current().title->color.r, 1, 1e-4);
    EXPECT_NEAR(current().title->color.g, 0, 1e-4);
    EXPECT_NEAR(current().title->color.a, 0.5, 1e-2);
}

TEST_F(TitleSectionTest, AClipWithoutTitleSettingsShowsTheDefaultsAndIsNeverChanged)
{
    showTitle(std::nullopt);
    TitleSection* s = title();
    EXPECT_EQ(s->slider("Size")->readoutText(), "120");
    // Taken after the section is shown, so building it is not counted. Comparing whole projects
    // catches a write to any field, and the step count catches an edit that changed nothing but
    // still left an undo entry.
    const Project before = project();
    slide(s->slider("Size")->slider(), 200);
    press(s->backgroundBox());
    QTest::keyClicks(s->textEdit(), "x");
    EXPECT_EQ(project(), before);
    EXPECT_EQ(steps(), 0u);
}

class ColorSectionTest : public SectionFixture { };

TEST_F(ColorSectionTest, NoStoredColourShowsOpaqueBlackAndAPickIsStored)
{
    Clip c = makeClip(QStringLiteral("Solid"), 0, 5);
    c.kind = Clip::ClipKind::color;
    show(c);
    auto* s = section<ColorSection>(ClipAdjustments::Section::color);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Color");
    // The black is only displayed for a missing value; the pick below is what first fills the
    // clip's colour.
    EXPECT_EQ(s->well()->color(), QColor::fromRgbF(0, 0, 0, 1));
    pickedColor = QColor::fromRgbF(1, 0, 0, 0.25f);
    press(s->well());
    ASSERT_TRUE(current().solid.has_value());
    EXPECT_NEAR(current().solid->r, 1, 1e-4);
    EXPECT_NEAR(current().solid->g, 0, 1e-4);
    EXPECT_NEAR(current().solid->a, 0.25, 1e-2);
    // The well must show the stored pick after the model's change has come back to the section.
    EXPECT_EQ(s->well()->color().redF(), 1.0f);
}

class ProjectSectionTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        InspectorFixture::SetUp();
        section = std::make_unique<ProjectSection>(*model, Look::studio());
        section->show();
    }
    // Releases the section before the model it refers to.
    void TearDown() override { section.reset(); }
    // Acts as a user's choice: the index is set first, then activated() is sent, since setting the
    // index does not send it.
    static void choose(QComboBox* menu, int index)
    {
        menu->setCurrentIndex(index);
        emit menu->activated(index);
    }
    std::unique_ptr<ProjectSection> section;
};

TEST_F(ProjectSectionTest, ItShowsTheProjectsSizeAndRate)
{
    EXPECT_EQ(section->title(), "Project");
    EXPECT_EQ(section->sizeMenu()->count(), 6);
    EXPECT_EQ(section->sizeMenu()->currentText(), "1080p HD (1920×1080)");
    EXPECT_EQ(section->rateMenu()->count(), 5);
    EXPECT_EQ(section->rateMenu()->currentText(), "30 fps");
    EXPECT_EQ(section->nameField()->placeholderText(), "Project name");
    EXPECT_EQ(section->hintLabel()->text(),
        "Select a clip on the timeline to edit it. Effects, transitions and titles are in the browser on the "
        "left.");

    // 2048 by 1080 and 29 fps match no entry, so both menus must show no choice and not a nearby
    // one.
    Project p;
    p.settings.width = 2048;
    p.settings.height = 1080;
    p.settings.fps = 29;
    load(p);
    EXPECT_EQ(section->sizeMenu()->currentIndex(), -1);
    EXPECT_EQ(section->rateMenu()->currentIndex(), -1);
}

TEST_F(ProjectSectionTest, ASizeSetsWidthAndHeightInOneAssignment)
{
    // The spy starts after the set-up, so it counts only the edits made below. Writing width and
    // height separately would signal twice, with a 1080 by 1080 project in between.
    QSignalSpy assignments(model.get(), &EditorModel::documentChanged);
    choose(section->sizeMenu(), 3);
    EXPECT_EQ(section->sizeMenu()->itemText(3), "Vertical 9:16 (1080×1920)");
    EXPECT_EQ(project().settings.width, 1080);
    EXPECT_EQ(project().settings.height, 1920);
    EXPECT_EQ(assignments.count(), 1);
    EXPECT_EQ(steps(), 1u);

    choose(section->rateMenu(), 1);
    EXPECT_EQ(project().settings.fps, 25);

    // Empty parts around the x are ignored, so "x1280xx720x" still yields 1280 and 720. Exactly
    // two numbers must remain: "1920x" leaves one, "1x2x3" three, and "ax720" has a part that is
    // no number.
    const struct {
        const char* value;
        std::optional<std::pair<int, int>> size;
    } cases[] = {{"1080x1920", std::pair {1080, 1920}}, {"x1280xx720x", std::pair {1280, 720}},
        {"1920x", std::nullopt}, {"1x2x3", std::nullopt}, {"ax720", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ProjectSection::parseSize(QString::fromLatin1(c.value)), c.size) << c.value;
}

TEST_F(ProjectSectionTest, RenamingAssignsOncePerKeystroke)
{
    QSignalSpy assignments(model.get(), &EditorModel::documentChanged);
    section->nameField()->setFocus();
    // With the old name selected, the first letter replaces it. The four assignments are then "T",
    // "Tr", "Tri" and "Trip".
    section->nameField()->selectAll();
    QTest::keyClicks(section->nameField(), "Trip");
    EXPECT_EQ(project().name, "Trip");
    EXPECT_EQ(assignments.count(), 4);
}

} // namespace

} // namespace tx::test
