// The collage in the composed program: four solid-colour movies dropped one after another on the
// timeline, the collage sheet opened from the TOOLS menu, the "2 × 2 grid" card and "Make Collage"
// clicked; the exported movie shows each movie's colour in its quadrant and the style's colour in
// the gaps. Runs offscreen (the sheet, the menu and the export behave there as under a display).
#include "app_driver.h"

#include "tools/collage/apply_collage.h"
#include "tools/collage/collage_engine.h"
#include "ui/collage/collage_card.h"
#include "ui/collage/collage_sheet.h"
#include "ui/collage/look_tools_b_menu.h"

#include <QLabel>
#include <QPushButton>

namespace tx::test {

namespace {

// The name does double duty: it is the stem of the generated file and, after import, the clip name
// by which the test finds the movie again in the project.
struct Movie {
    const char* name;
    QRgb colour;
};

// Drop order matters. Red comes first, so it is the clip the test selects and the one named in the
// sheet's summary.
const Movie movies[] {
    {"red", qRgb(0xE0, 0x20, 0x20)},
    {"green", qRgb(0x20, 0xC0, 0x40)},
    {"blue", qRgb(0x20, 0x40, 0xE0)},
    {"yellow", qRgb(0xE0, 0xC0, 0x20)},
};

class AppCollage : public AppDriver {
protected:
    // The movies are encoded once and shared by the suite. The directory is released from its
    // smart pointer into a static raw pointer, so it outlives this function and must be deleted in
    // TearDownTestSuite.
    static void SetUpTestSuite()
    {
        sources = makeTempDir().release();
        // Masking with 0xFFFFFF drops the opaque alpha that qRgb sets, leaving six zero-padded hex
        // digits: red becomes color=c=0xe02020.
        for (const Movie& m : movies)
            ASSERT_TRUE(makeMedia(sources->filePath(QString::fromLatin1(m.name) + QStringLiteral(".mp4")),
                {"-f", "lavfi", "-i",
                    QStringLiteral("color=c=0x%1:size=320x180:rate=30:duration=2")
                        .arg(m.colour & 0xFFFFFF, 6, 16, QLatin1Char('0')),
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }

    // Returns only a visible sheet, so a closed one that still exists as a child of the window
    // counts as gone. The wait after "Make Collage" relies on that.
    CollageSheet* sheet() const
    {
        for (CollageSheet* s : app->window().findChildren<CollageSheet*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }

    static inline QTemporaryDir* sources = nullptr;
};

TEST_F(AppCollage, AGridOfFourMoviesFromTheSheetExportsEachInItsQuadrant)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    QList<QUrl> files;
    for (const Movie& m : movies)
        files << QUrl::fromLocalFile(sources->filePath(QString::fromLatin1(m.name) + QStringLiteral(".mp4")));
    ASSERT_NO_FATAL_FAILURE(dropFiles(pointAt(track, 0.05), files));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 4; }, importWait))
        << model().status().toStdString();
    // The drop selects the last movie; the user selects the first of the row.
    click(lanes(), pointAt(track, 1.0));
    // Time 1.0 lies inside the first two-second movie. With nothing selected, value_or gives a
    // default clip, so the name comparison fails instead of an empty optional being read.
    ASSERT_EQ(model().selectedClip().value_or(Clip()).name, QStringLiteral("red"));

    // The cover maker's entry sits beside it, ready.
    QAction* cover = toolsAction(LookToolsBMenu::coverTitle);
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->isEnabled());

    QAction* open = toolsAction(LookToolsBMenu::collageTitle);
    ASSERT_TRUE(open);
    open->trigger();
    CollageSheet* s = sheet();
    ASSERT_TRUE(s) << "no collage sheet";
    EXPECT_EQ(s->windowModality(), Qt::WindowModal);
    CollageCard* grid = nullptr;
    for (CollageCard* card : s->cards())
        if (card->layout().name == QStringLiteral("2 \u00D7 2 grid"))
            grid = card;
    ASSERT_TRUE(grid);
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_TRUE(grid->chosen());
    EXPECT_TRUE(s->summary()->text().startsWith(QStringLiteral("Uses red and the 3 clips after it on ")))
        << s->summary()->text().toStdString();
    ASSERT_TRUE(s->makeButton()->isEnabled());
    QTest::mouseClick(s->makeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }, 5000)) << "the sheet stayed open";
    EXPECT_EQ(model().undoLabel(), CollageEngine::undoLabel);
    EXPECT_TRUE(model().status().startsWith(QStringLiteral("2 \u00D7 2 grid: 4 of 4 boxes filled.")));

    // Where each movie went: the centre of its mask, in the frame with y down.
    const Project p = model().project();
    const double W = double(p.settings.width);
    const double H = double(p.settings.height);
    // All tracks are searched, because the clips need not still share the one they were dropped
    // on. Each must start at 0 so that all four are on screen together. Mask centres are fractions
    // of the frame with y up, hence the flip: cy 0.75 in a frame 1080 high gives row 270, in the
    // upper half.
    QList<std::pair<QPoint, QRgb>> spots;
    for (const Track& t : p.tracks)
        for (const Clip& c : t.clips)
            for (const Movie& m : movies)
                if (c.name == QString::fromLatin1(m.name)) {
                    EXPECT_TRUE(c.mask.enabled);
                    EXPECT_EQ(c.start, 0);
                    spots.append(
                        {QPoint(int(c.mask.cx.value * W), int((1 - c.mask.cy.value) * H)), m.colour});
                }
    // Catches both a missing movie and one placed twice.
    ASSERT_EQ(spots.size(), 4);

    const QString path = out(QStringLiteral("collage.mp4"));
    ASSERT_TRUE(exportMovie(path));
    const QImage frame = AppDriver::frame(path, 15, QSize(int(W), int(H)));
    ASSERT_FALSE(frame.isNull());
    // Compares channel by channel, since lossy video shifts colours slightly. The movies get a
    // wider margin than the gaps, having already been encoded once before the export.
    auto close = [](QRgb a, QRgb b, int tolerance) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
            && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    QSet<QString> quadrants;
    for (const auto& [at, colour] : spots) {
        EXPECT_TRUE(close(frame.pixel(at), colour, 20))
            << "at " << at.x() << "," << at.y() << ": " << std::hex << frame.pixel(at) << " for " << colour;
        // The two booleans format as 1 or 0, so a spot at left and top gives "11" and one at right
        // and top gives "01". Four distinct keys mean no two movies share a quadrant.
        quadrants.insert(QStringLiteral("%1%2").arg(at.x() < W / 2).arg(at.y() < H / 2));
    }
    EXPECT_EQ(quadrants.size(), 4);
    const RGBA gap = CollageStyle().backgroundColor;
    // Style components run from 0 to 1, so 0.5 becomes 128. The default style applies because the
    // test changes no style in the sheet.
    const QRgb gapColour = qRgb(qRound(gap.r * 255), qRound(gap.g * 255), qRound(gap.b * 255));
    // The cross between the boxes and the margin around the frame.
    for (const QPoint at : {QPoint(int(W / 2), int(H / 2)), QPoint(int(W / 4), int(H / 2)),
             QPoint(int(W / 2), int(H / 4)), QPoint(5, 5), QPoint(int(W) - 6, int(H) - 6)})
        EXPECT_TRUE(close(frame.pixel(at), gapColour, 8))
            << "gap at " << at.x() << "," << at.y() << ": " << std::hex << frame.pixel(at);

    // One undo step takes the whole collage back.
    model().undo();
    for (const Clip& c : clips(track))
        EXPECT_FALSE(c.mask.enabled);
    // The loop above would also pass on an empty track, so the count shows that the clips are back
    // on it.
    EXPECT_EQ(clips(track).size(), 4);
}

TEST_F(AppCollage, QuickCollageWithNothingToUseRaisesTheAlertAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The encoded project is kept as bytes, so a later comparison covers everything the encoding
    // holds.
    const QByteArray before = *Project::encode(model().project());
    QAction* open = toolsAction(LookToolsBMenu::collageTitle);
    ASSERT_TRUE(open);
    QMenu* quick = nullptr;
    for (QAction* a : app->window().findChildren<ToolsMenu*>().first()->menu()->actions())
        if (a->text() == menuText(LookToolsBMenu::quickTitle))
            quick = a->menu();
    ASSERT_TRUE(quick);
    QStringList titles;
    for (QAction* a : quick->actions())
        titles << a->text();
    QStringList names;
    for (const CollageLayout& l : CollageLayouts::all())
        names << menuText(l.name);
    // Compares order as well as content: the submenu must list the layouts as the catalogue does,
    // with each name passed through menuText.
    EXPECT_EQ(titles, names);
    quick->actions().first()->trigger();
    // Asserted rather than expected, because the next line reads the first alert.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].first, CollageEngine::refusalTitle);
    EXPECT_EQ(*Project::encode(model().project()), before);
    // An undo step that changed nothing would slip past the byte comparison, so the undo stack is
    // checked separately.
    EXPECT_FALSE(model().canUndo());
}

} // namespace

} // namespace tx::test
