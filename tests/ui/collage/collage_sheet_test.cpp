/*
 * Drives the collage sheet with its style form and preview, the presenter that turns flags into
 * sheets, and the menu entries, all with a defaults store of the test's own. The project and any
 * remembered settings go in before a sheet is made, because it takes its layout and style from
 * them. Clicks and typed values then change layout and style, the playhead decides which clips can
 * fill the boxes, and making the collage saves the style, adds one undo step and closes the sheet.
 */
#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "tools/collage/apply_collage.h"
#include "ui/collage/collage_card.h"
#include "ui/collage/collage_sheet.h"
#include "ui/collage/collage_style_form.h"
#include "ui/collage/look_tools_b.h"
#include "ui/collage/look_tools_b_menu.h"
#include "ui/collage/look_tools_b_sheets.h"
#include "ui/kit/slider_track.h"
#include "ui/kit/value_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class CollageSheetTest : public EditorFixture {
protected:
    void SetUp() override { make(); }

    void load(const Project& p)
    {
        putProject(p);
        // Putting the project in must not count as an edit, since tests expect exactly one undo
        // step after a collage.
        model->clearHistory();
    }

    // Makes a sheet wired to the fixture. Sheets share one defaults store, so what a test saves
    // there is found by the next sheet. Thumbnails are looked up by media id, and an item without
    // any gives an empty list. The colour chooser answers with no colour, as if the user had
    // cancelled.
    std::unique_ptr<CollageSheet> makeSheet()
    {
        CollageSheet::Setup setup;
        setup.model = model.get();
        setup.close = [this] { ++closes; };
        setup.thumbs = [this](const MediaItem& item) { return thumbs.value(item.id); };
        setup.chooseColor = [](const QColor&, QWidget*) { return std::optional<QColor>(); };
        setup.defaults = &defaults;
        return std::make_unique<CollageSheet>(setup);
    }

    // Two stacked clips of two media items under the playhead at 1 s.
    Project stacked()
    {
        // The media list holds the lower clip's item first and the upper clip's second, the
        // reverse of the track order; the preview test depends on this when it hands out
        // thumbnails. The upper clip's name contains markup so that a label reading it as rich
        // text would be caught.
        Project p;
        MediaItem a;
        MediaItem b;
        p.media = {a, b};
        p.tracks[1].clips = {makeClip("<b>upper</b>", 0, 3, b.id)};
        p.tracks[2].clips = {makeClip("lower", 0, 3, a.id)};
        return p;
    }

    // A value typed into a row's field, as the user types one.
    static void typeInto(ValueRow* row, double value)
    {
        // The field has to be opened before it is used, and Return is what commits the text.
        SliderTrack* track = row->slider();
        track->openField();
        track->field()->setText(QString::number(value));
        QTest::keyClick(track->field(), Qt::Key_Return);
    }

    static QImage solid(QRgb c)
    {
        QImage image(32, 18, QImage::Format_ARGB32_Premultiplied);
        image.fill(c);
        return image;
    }

    Defaults defaults;
    QHash<QUuid, QList<QImage>> thumbs;
    int closes = 0;
};

TEST_F(CollageSheetTest, WithoutClipsItWarnsAndCannotMakeACollage)
{
    load(Project());
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->size(), QSize(900, 660));
    // Nothing is stored yet, so this is the layout a first-time user gets.
    EXPECT_EQ(sheet->layoutID(), QStringLiteral("grid4"));
    EXPECT_EQ(sheet->summary()->text(), CollageSheet::noPlan);
    EXPECT_EQ(sheet->summaryIcon()->accessibleName(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_FALSE(sheet->makeButton()->isEnabled());
    ASSERT_EQ(sheet->cards().size(), 10);
    for (CollageCard* card : sheet->cards()) {
        EXPECT_EQ(card->chosen(), card->layout().id == u"grid4");
        EXPECT_EQ(card->toolTip(), card->layout().blurb);
    }
    CollageStyleForm* form = sheet->form();
    EXPECT_EQ(form->gapRow()->label(), QStringLiteral("Gap"));
    EXPECT_EQ(form->gapRow()->readoutText(), QStringLiteral("12 px"));
    EXPECT_EQ(form->borderRow()->readoutText(), QStringLiteral("0 px"));
    EXPECT_EQ(form->cornerRow()->label(), QStringLiteral("Rounded corners"));
    EXPECT_EQ(form->cornerRow()->readoutText(), QStringLiteral("0 px"));
    // The top of the gap range depends on the frame: 86.4 is 8 % of 1080, while the small frame in
    // the next test gets 10.
    EXPECT_DOUBLE_EQ(form->gapRow()->slider()->hi(), 86.4);
    EXPECT_EQ(form->borderRow()->slider()->hi(), 40);
    EXPECT_EQ(form->cornerRow()->slider()->hi(), 160);
    EXPECT_TRUE(form->background()->isChecked());
    EXPECT_TRUE(form->sound()->isChecked());

    // Return does nothing without a plan; Escape closes.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 0);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    // Closed once, whichever way.
    sheet->close();
    EXPECT_EQ(closes, 1);
    // A second sheet shows that closing the window directly, without Escape, also reports once.
    auto other = makeSheet();
    other->show();
    other->close();
    EXPECT_EQ(closes, 2);
}

TEST_F(CollageSheetTest, ASmallFrameGivesAGapRangeOfTenAndAnUnknownLayoutFallsBack)
{
    Project p;
    p.settings.width = 100;
    p.settings.height = 120;
    load(p);
    // A stored id that no layout has. The sheet then works with side2, not with the first-time
    // grid4, and no card is marked as chosen.
    defaults.setString(CollageSheet::layoutKey, QStringLiteral("gone"));
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->form()->gapRow()->slider()->hi(), 10);
    EXPECT_EQ(sheet->layout().id, QStringLiteral("side2"));
    for (CollageCard* card : sheet->cards())
        EXPECT_FALSE(card->chosen());
}

TEST_F(CollageSheetTest, TheFormFollowsTheLayoutKind)
{
    load(Project());
    auto sheet = makeSheet();
    // A widget counts as visible only when its window is shown, so the checks below need this.
    sheet->show();
    CollageStyleForm* form = sheet->form();
    EXPECT_TRUE(form->background()->isVisible());
    EXPECT_TRUE(form->gapColor()->isVisible());
    EXPECT_FALSE(form->pipCorner()->isVisible());
    // Without a background there is nothing to colour, so the gap colour goes away with it.
    form->background()->click();
    EXPECT_FALSE(sheet->style().background);
    EXPECT_FALSE(form->gapColor()->isVisible());

    // The click stores the layout at once, without waiting for a collage to be made.
    QTest::mouseClick(sheet->cards()[8], Qt::LeftButton); // picture in picture
    EXPECT_EQ(defaults.string(CollageSheet::layoutKey), QStringLiteral("pip"));
    EXPECT_TRUE(form->pipCorner()->isVisible());
    EXPECT_FALSE(form->background()->isVisible());
    EXPECT_FALSE(form->gapColor()->isVisible());
    QStringList corners;
    for (int i = 0; i < form->pipCorner()->count(); ++i)
        corners << form->pipCorner()->itemText(i);
    EXPECT_EQ(corners, QStringList({"Top left", "Top right", "Bottom left", "Bottom right"}));
    // Emits the signal a user's choice would send; setting the index from code doesn't send it.
    form->pipCorner()->activated(0);
    EXPECT_EQ(sheet->style().pipCorner, QStringLiteral("Top left"));
    // The second cell is the small picture, and 0.04 is its margin from the left edge of the
    // frame.
    EXPECT_EQ(sheet->layout().cells[1].x, 0.04);
    // The gallery's card keeps the catalogue corner.
    EXPECT_EQ(sheet->cards()[8]->layout().cells[1], CollageLayouts::pipCell(LogoCorner::topRight));
}

TEST_F(CollageSheetTest, SlidersNeverWriteBackAValueTheyClamped)
{
    load(Project());
    CollageStyle wide;
    // 200 lies above the slider's range, and 7.9 is shown rounded as 8 px. Both would change if
    // the form wrote back what its sliders or readouts show. They are saved before the sheet is
    // made so that it starts from them.
    wide.gap = 200;
    wide.corner = 7.9;
    CollageStyle::setSaved(wide, defaults);
    auto sheet = makeSheet();
    CollageStyleForm* form = sheet->form();
    EXPECT_GT(form->gapRow()->value(), form->gapRow()->slider()->hi());
    EXPECT_EQ(sheet->style().gap, 200);
    EXPECT_EQ(form->gapRow()->readoutText(), QStringLiteral("200 px")) << "shown as stored";
    EXPECT_EQ(form->cornerRow()->readoutText(), QStringLiteral("8 px"));
    // Editing one row must leave the others as stored: the gap stays 200 and the corner 7.9,
    // neither clamped nor rounded.
    typeInto(form->borderRow(), 3.5);
    EXPECT_EQ(sheet->style().border, 3.5);
    EXPECT_EQ(sheet->style().gap, 200);
    EXPECT_EQ(sheet->style().corner, 7.9);
    typeInto(form->gapRow(), 10);
    EXPECT_EQ(sheet->style().gap, 10);
    // A typed value beyond the range is held to it.
    typeInto(form->gapRow(), 500);
    EXPECT_DOUBLE_EQ(sheet->style().gap, form->gapRow()->slider()->hi());
}

TEST_F(CollageSheetTest, MakeCollageAppliesTheEditedStyleAndCloses)
{
    load(stacked());
    // One second lies inside both clips, which run from 0 to 3, so the plan has two clips to
    // place.
    model->setPlayhead(1);
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->summaryIcon()->accessibleName(), QStringLiteral("info.circle"));
    // The clip name is shown as it is, never as markup.
    EXPECT_EQ(sheet->summary()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(sheet->summary()->text().contains(QStringLiteral("Video 2 (<b>upper</b>)")));
    EXPECT_TRUE(sheet->makeButton()->isEnabled());
    // The first card is the layout with two boxes side by side, which the two clips fill
    // completely; hence "2 of 2" in the status.
    QTest::mouseClick(sheet->cards()[0], Qt::LeftButton);
    typeInto(sheet->form()->gapRow(), 20);
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    // The whole collage is one undo step, although it places two clips.
    EXPECT_EQ(model->undoStack().size(), 1u);
    // The typed gap is remembered for the next sheet, not just used for this collage.
    EXPECT_EQ(CollageStyle::saved(defaults).gap, 20);
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Side by side: 2 of 2 boxes filled.")));
    // A second press after closing does nothing.
    sheet->makeCollage();
    EXPECT_EQ(model->undoStack().size(), 1u);
}

TEST_F(CollageSheetTest, ThePlanFollowsThePlayhead)
{
    load(stacked());
    model->setPlayhead(1);
    auto sheet = makeSheet();
    EXPECT_TRUE(sheet->makeButton()->isEnabled());
    // Past the end of both clips at 3 s. The open sheet notices the move by itself and withdraws
    // its plan.
    model->setPlayhead(10);
    EXPECT_FALSE(sheet->makeButton()->isEnabled());
    EXPECT_EQ(sheet->summary()->text(), CollageSheet::noPlan);
}

TEST_F(CollageSheetTest, ThePreviewShowsTheMiddleThumbnailsAndGreyForTheRest)
{
    const Project p = stacked();
    load(p);
    model->setPlayhead(1);
    // Red is the middle one of three and blue stands on both sides, so picking the first or the
    // last thumbnail would show. A single image is its own middle.
    thumbs[p.media[0].id] = {solid(qRgb(0, 0, 255)), solid(qRgb(255, 0, 0)), solid(qRgb(0, 0, 255))};
    thumbs[p.media[1].id] = {solid(qRgb(0, 255, 0))};
    auto sheet = makeSheet(); // "2 × 2 grid": box 1 lower (red), box 2 upper (green), 3 and 4 grey
    CollagePreview* preview = sheet->preview();
    const QSize size = preview->size();
    EXPECT_LE(size.height(), 260);
    // Width and height are whole pixels, so the ratio can only come close to 16:9.
    EXPECT_NEAR(double(size.width()) / size.height(), 16.0 / 9.0, 0.02);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter must be finished before pixels are read, hence the inner block.
        QPainter painter(&image);
        preview->draw(painter, QSizeF(size));
    }
    const int w = size.width();
    const int h = size.height();
    // Away from the centred box numbers.
    EXPECT_EQ(image.pixel(w / 8, h / 8), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(w - w / 8, h / 8), qRgb(0, 255, 0));
    // Grey at 35 % over the gap colour.
    const QColor grey = image.pixelColor(w / 8, h - h / 8);
    // 35 % of grey 128 is 44.8, and 65 % of the gap colour's red, 0.06 of 255, adds about 9.9, so
    // red is near 55. The same sum with 0.07 gives a blue of about 56.
    EXPECT_NEAR(grey.red(), 128 * 0.35 + 0.06 * 255 * 0.65, 2);
    EXPECT_NEAR(grey.blue(), 128 * 0.35 + 0.07 * 255 * 0.65, 2);
    // The gaps show the style's colour.
    const RGBA bg = CollageStyle().backgroundColor;
    // Halfway across and a quarter of the way down lies the upright gap between the two upper
    // boxes.
    const QColor gap = image.pixelColor(w / 2, h / 4);
    EXPECT_NEAR(gap.redF(), bg.r, 0.01);
    EXPECT_NEAR(gap.blueF(), bg.b, 0.01);
}

// Setting a flag makes the presenter ask the maker for a sheet and show it over the host, modal to
// that window. The test keeps the close callback and calls it later, as a sheet would. The
// QPointer turns null when the widget is deleted, which is how its end is seen.
TEST(LookToolsBSheetsTest, AFlagShowsItsSheetAndClosingClearsIt)
{
    QWidget host;
    QPointer<QWidget> made;
    LookToolsBSheets::Close closeIt;
    LookToolsB tools;
    LookToolsB elsewhere; // the flags of another program: its sheets are not this presenter's
    LookToolsBSheets sheets(
        tools, [&host] { return &host; },
        [&](LookToolsBSheets::Close close) -> QWidget* {
            closeIt = close;
            made = new QWidget;
            return made.data();
        },
        [](LookToolsBSheets::Close) -> QWidget* { return nullptr; });
    elsewhere.setShowCollage(true);
    EXPECT_FALSE(made);
    tools.setShowCollage(true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parentWidget(), &host);
    EXPECT_EQ(made->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheets.collageSheet(), made.data());
    closeIt();
    EXPECT_FALSE(tools.showCollage());
    // The sheet is deleted later, not within the close call. No event loop runs here, so the
    // waiting deletion has to be carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(made);
    // A maker without a sheet clears its flag at once.
    tools.setShowCover(true);
    // The cover maker above returns null, and a flag left on would claim a sheet that doesn't
    // exist.
    EXPECT_FALSE(tools.showCover());
}

class LookToolsBMenuTest : public CollageSheetTest { };

TEST_F(LookToolsBMenuTest, TheBlockAndQuickCollage)
{
    LookToolsBMenu::Cover cover;
    cover.enabled = false;
    cover.toolTip = QStringLiteral("why");
    LookToolsB tools;
    // The entries are made before the clips are loaded. Their actions work on the model as it is
    // when they are triggered, so the same list serves to the end of the test.
    const QList<MenuItem> items = LookToolsBMenu::items(*model, tools, cover, defaults);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].title, QStringLiteral("Collage & Split Screen\u2026"));
    EXPECT_EQ(items[1].title, QStringLiteral("Quick Collage (last settings)"));
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].title, QStringLiteral("Cover Maker (Thumbnails)\u2026"));
    EXPECT_FALSE(items[3].enabled);
    EXPECT_EQ(items[3].toolTip, QStringLiteral("why"));
    // The submenu follows the order of the layout catalogue, which is why entry 8 is picture in
    // picture further down.
    ASSERT_EQ(items[1].submenu.size(), 10);
    for (qsizetype i = 0; i < 10; ++i)
        EXPECT_EQ(items[1].submenu[i].title, CollageLayouts::all()[i].name);

    items[0].action();
    EXPECT_TRUE(tools.showCollage());
    tools.setShowCollage(false);

    // Picture in picture goes to the remembered corner of the menu's model; the sheet's layout
    // stays.
    load(stacked());
    model->setPlayhead(1);
    CollageStyle remembered;
    remembered.pipCorner = QStringLiteral("Bottom left");
    CollageStyle::setSaved(remembered, defaults);
    // Deliberately another layout than the one triggered below, so that overwriting it would show.
    defaults.setString(CollageSheet::layoutKey, QStringLiteral("cols3"));
    // The whole style is compared as encoded bytes, so a change to any encoded field by the quick
    // collage would be noticed.
    const QByteArray before = *CollageStyle::encode(remembered);
    items[1].submenu[8].action();
    ASSERT_EQ(model->undoStack().size(), 1u);
    const Clip small = model->project().tracks[1].clips[0];
    // The box is 0.32 of 1080, or 345.6, less the default gap of 12, which leaves 333.6. Its
    // centre lies at the margin of 43.2 plus half the gap, 6, plus half the side, 166.8: 216 in
    // all, or 0.2 of the height. Since the corner is a bottom one, the height is counted upwards
    // from the bottom.
    const double side = 0.32 * 1080 - 12;
    EXPECT_NEAR(small.mask.cy.value * 1080, 0.04 * 1080 + 6 + side / 2, 1e-9);
    EXPECT_EQ(defaults.string(CollageSheet::layoutKey), QStringLiteral("cols3"));
    EXPECT_EQ(*CollageStyle::encode(CollageStyle::saved(defaults)), before);
}

} // namespace

} // namespace tx::test
