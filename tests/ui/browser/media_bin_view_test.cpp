/*
 * Works the media side of the browser with clicks, menus, double clicks, drags and drops, and
 * checks the outcome in the model, in the texts on screen or in what the fixture recorded. Files
 * are not really imported: the fixture's hook only notes the list of files and whether they should
 * go on the timeline. Most tests build one view straight on the fixture's model and services; the
 * last one goes through the whole panel to see what survives a change of tab. The views are
 * expected to follow later changes of the model by themselves, so many tests change it after the
 * view is built.
 */
#include "browser_fixture.h"

#include "browser/media_list_model.h"
#include "editor/interaction.h"
#include "ui/browser/browser_panel.h"
#include "ui/browser/conversion_row_view.h"
#include "ui/browser/media_bin_view.h"
#include "ui/browser/media_grid.h"
#include "ui/browser/stickers_strip.h"
#include "ui/browser/symbol_view.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/key.h"
#include "ui/kit/label2.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace tx::test {

namespace {

// Follows the titles from menu to submenu. For {"Add as Logo to the Whole Video", "Bottom right"}
// the first round finds the entry and steps into its submenu, and the second finds the corner
// there. The result is null when a title is missing, when the path goes on below an entry without
// a submenu, or when the path is empty. Texts are compared raw, so an "&" on screen has to be
// given as "&&".
QAction* action(QMenu* menu, const QStringList& path)
{
    QAction* found = nullptr;
    for (const QString& title : path) {
        if (!menu)
            return nullptr;
        found = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == title)
                found = a;
        menu = found ? found->menu() : nullptr;
    }
    return found;
}

// Searches all levels below the widget, hidden children included: first the labels, then the
// buttons that have a text. A text found here is therefore not proof that it can be seen.
QStringList binTexts(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out.append(l->text());
    for (const QPushButton* b : w->findChildren<QPushButton*>())
        if (!b->text().isEmpty())
            out.append(b->text());
    return out;
}

using MediaBinViewTest = BrowserViews;

// The bin is built on an empty model and then changed, so the second half also shows that it
// follows the model without being rebuilt.
TEST_F(MediaBinViewTest, AnEmptyProjectShowsTheCountTheEmptyStateAndTheClosedStrip)
{
    MediaBinView bin(*model, look, services);
    bin.resize(330, 500);
    bin.show();
    EXPECT_EQ(bin.header()->text(), QStringLiteral("Media bin · 0"));
    EXPECT_TRUE(bin.emptyState()->isVisible());
    EXPECT_TRUE(binTexts(bin.emptyState())
                    .contains(QStringLiteral("Drag video, audio or pictures here, or click Import.")));
    EXPECT_FALSE(bin.stickers()->list().open());
    // A closed strip has no body at all, not just a hidden one.
    EXPECT_FALSE(bin.stickers()->body());
    bin.importKey()->click();
    // The key only asks the service for the file chooser; importing is not its job.
    EXPECT_EQ(chooses, 1);

    // A running conversion takes the empty state's place.
    model->setConversions({Conversion(QUrl::fromLocalFile(QStringLiteral("/c/a.mts")), 0.537)});
    EXPECT_FALSE(bin.emptyState()->isVisible());
    ASSERT_EQ(bin.conversionRows().size(), 1);
    // The percentage is cut, not rounded: 0.537 gives 53.
    EXPECT_EQ(bin.conversionRows()[0]->statusText(), QStringLiteral("Converting… 53%"));
}

// All three conversions are of the same file, so a row can only be told from the others by its
// conversion's identifier. Dismissing by file would take the running one and the other failure
// along.
TEST_F(MediaBinViewTest, ConversionRowsShowProgressOrTheFailureAndDismissOnlyTheirOwn)
{
    const QUrl same = QUrl::fromLocalFile(QStringLiteral("/c/clip.mts"));
    const Conversion ready(same), failedA(same, 0.3, QStringLiteral("The converter stopped.")),
        failedB(same, 0.1, QStringLiteral("Disk full."));
    model->setConversions({ready, failedA, failedB});
    MediaBinView bin(*model, look, services);
    const QList<ConversionRowView*> rows = bin.conversionRows();
    ASSERT_EQ(rows.size(), 3);
    // Without a progress value the row says that it is getting ready instead of showing a
    // percentage.
    EXPECT_EQ(rows[0]->statusText(), QStringLiteral("Converting… (getting ready)"));
    EXPECT_EQ(rows[0]->symbol()->name(), QStringLiteral("arrow.triangle.2.circlepath"));
    // Only a failed conversion can be dismissed; a running one has no such button.
    EXPECT_FALSE(rows[0]->dismissButton());
    EXPECT_EQ(rows[1]->statusText(), QStringLiteral("The converter stopped."));
    EXPECT_EQ(rows[1]->symbol()->name(), QStringLiteral("exclamationmark.triangle.fill"));
    ASSERT_TRUE(rows[1]->dismissButton());
    EXPECT_EQ(rows[1]->dismissButton()->toolTip(), QStringLiteral("Dismiss"));

    rows[2]->dismissButton()->click();
    ASSERT_EQ(model->conversions().size(), 2);
    EXPECT_EQ(model->conversions()[1].id, failedA.id);
    // Counted from a fresh call, as the pointers in rows date from before the dismissal.
    EXPECT_EQ(bin.conversionRows().size(), 2);
}

TEST_F(MediaBinViewTest, StickersStripListsTheFolderWhenOpenedAndPutsAStickerOnTheTimeline)
{
    StickersStrip strip(*model, look, services);
    // The folder is still empty at this first opening, so the body shows the hint.
    strip.header()->click();
    EXPECT_EQ(strip.chevron()->name(), QStringLiteral("chevron.down"));
    ASSERT_TRUE(strip.body());
    EXPECT_TRUE(binTexts(strip.body()).contains(StickerList::hint));
    QPushButton* showFolder = nullptr;
    for (QPushButton* b : strip.body()->findChildren<QPushButton*>())
        if (b->text() == StickerList::showFolder)
            showFolder = b;
    ASSERT_TRUE(showFolder);
    showFolder->click();
    EXPECT_EQ(opened, QStringList {stickers->path()});

    // Written while the strip is open. Closing and opening it again is what makes it read the
    // folder, and the upper-case ending checks that the type is recognised whatever its case.
    addSticker(QStringLiteral("Logo.GIF"));
    addSticker(QStringLiteral("Badge.png"));
    EXPECT_FALSE(binTexts(strip.body()).contains(QStringLiteral("Logo"))); // read on opening only
    strip.header()->click();
    EXPECT_EQ(strip.chevron()->name(), QStringLiteral("chevron.right"));
    strip.header()->click();
    const QStringList shownTexts = binTexts(strip.body());
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("Logo")));
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("Badge")));
    QList<QString> symbols;
    for (const SymbolView* s : strip.body()->findChildren<SymbolView*>())
        symbols.append(s->name());
    // The rows are sorted by name and not by when the files were made: Badge comes first although
    // Logo was written before it. The GIF gets a symbol of its own.
    EXPECT_EQ(
        symbols, (QList<QString> {QStringLiteral("photo"), QStringLiteral("photo.stack")})); // Badge, Logo

    // Each sticker has a button called "Use", so the right one is found through its row, whose
    // object name ends in the file name.
    QPushButton* use = nullptr;
    for (QPushButton* b : strip.body()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Use")
            && b->parentWidget()->objectName().endsWith(QStringLiteral("Logo.GIF")))
            use = b;
    ASSERT_TRUE(use);
    use->click();
    ASSERT_EQ(imports.size(), 1);
    // A sticker goes straight onto the timeline, unlike files dropped on the grid.
    EXPECT_TRUE(imports[0].placeOnTimeline);
    EXPECT_EQ(imports[0].files,
        QList<QUrl> {QUrl::fromLocalFile(QDir(stickers->path()).filePath(QStringLiteral("Logo.GIF")))});
}

class MediaGridTest : public BrowserViews {
protected:
    // The order matters: the tests take row 0 for the sound and row 1 for the still. Both items
    // are finished before they are copied into the project, so the members stay equal to what the
    // model holds and can be compared with it.
    void loadMedia()
    {
        Project p;
        sound = media(4, true);
        sound.hasVideo = false;
        sound.name = QStringLiteral("Voice");
        still = media(5, false, true);
        still.name = QStringLiteral("Logo");
        still.url = QUrl::fromLocalFile(QStringLiteral("/pics/logo.png"));
        p.media = {sound, still};
        load(p);
    }
    MediaItem sound, still;
};

TEST_F(MediaGridTest, ContextMenusFollowTheKindOfItemAndReachTheModelAndTheDesktop)
{
    loadMedia();
    // Only the still is offline, which is why "Relink…" must be in its menu and not in that of the
    // sound. The logo entry is missing there for another reason: the sound has no picture.
    model->setOffline({still.id});
    MediaGrid grid(*model, look, services);
    std::unique_ptr<QMenu> soundMenu(grid.menuFor(sound, nullptr));
    EXPECT_FALSE(action(soundMenu.get(), {QStringLiteral("Add as Logo to the Whole Video")}));
    EXPECT_FALSE(action(soundMenu.get(), {QStringLiteral("Relink…")}));

    std::unique_ptr<QMenu> menu(grid.menuFor(still, nullptr));
    QAction* bottomRight = action(
        menu.get(), {QStringLiteral("Add as Logo to the Whole Video"), QStringLiteral("Bottom right")});
    ASSERT_TRUE(bottomRight);
    bottomRight->trigger();
    EXPECT_EQ(model->status(),
        QStringLiteral("Logo added across the whole video, bottom right, on its own track. Adjust size and "
                       "opacity in Transform."));
    action(menu.get(), {QStringLiteral("Relink…")})->trigger();
    EXPECT_EQ(relinked, QList<QUuid> {still.id});
    action(menu.get(), {QStringLiteral("Show in File Manager")})->trigger();
    EXPECT_EQ(shown, QList<QUrl> {still.url});
    // An "&" in an entry's title is drawn as written, not taken as the key of an underlined letter.
    EXPECT_TRUE(action(menu.get(), {QStringLiteral("Add to Stickers && Overlays")}));
    for (const QAction* a : menu->actions()) {
        // Works on a copy, because replace() changes the string. Once the doubled signs are out,
        // an "&" that remains is a single one.
        QString shownText = a->text();
        EXPECT_FALSE(shownText.replace(QStringLiteral("&&"), QString()).contains(u'&'))
            << a->text().toStdString();
    }
}

TEST_F(MediaGridTest, RemoveFromBinIsOneUndoStep)
{
    loadMedia();
    // The project is loaded a second time with a clip of the still on the first track. This p is
    // also the state that undo has to bring back exactly.
    Project p = project();
    Clip c = makeClip(QStringLiteral("L"), 0, 5);
    c.mediaID = still.id;
    p.tracks[0].clips = {c};
    load(p);
    MediaGrid grid(*model, look, services);
    std::unique_ptr<QMenu> menu(grid.menuFor(still, nullptr));
    action(menu.get(), {QStringLiteral("Remove from Bin")})->trigger();
    // The item and the clip that uses it go together, so no clip is left pointing at media that is
    // gone. One undo brings both back, and the grid's list follows in each direction.
    EXPECT_EQ(project().media, QList<MediaItem> {sound});
    EXPECT_TRUE(clips(0).isEmpty());
    EXPECT_EQ(grid.list()->rowCount(), 1);
    expectOneUndoStepBackTo(p);
    EXPECT_EQ(grid.list()->rowCount(), 2);
}

TEST_F(MediaGridTest, DoubleClickAppendsAndADragNamesTheItem)
{
    loadMedia();
    MediaGrid grid(*model, look, services);
    // Without a size and a layout the card would have no rectangle to click on.
    grid.resize(320, 400);
    grid.show();
    const QRect card = grid.visualRect(grid.list()->index(0));
    ASSERT_FALSE(card.isEmpty());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, card.center());
    int placed = 0;
    for (const Track& t : project().tracks)
        for (const Clip& c : t.clips)
            placed += c.mediaID == sound.id && t.kind == TrackKind::audio;
    EXPECT_EQ(placed, 1);

    std::unique_ptr<QMimeData> mime(grid.dragData(grid.list()->index(1)));
    // The identifier is written in capitals and without braces.
    EXPECT_EQ(mime->text(), QStringLiteral("media:") + still.id.toString(QUuid::WithoutBraces).toUpper());
    // A media drag leaves its item in the interaction; an effect's drag clears it.
    ASSERT_TRUE(model->interaction().dragMedia());
    EXPECT_EQ(model->interaction().dragMedia()->id, still.id);
}

TEST_F(MediaGridTest, FilesDroppedFromOutsideGoIntoTheBinOnly)
{
    MediaGrid grid(*model, look, services);
    QMimeData mime;
    // One local file and one web address in the same drop: only the local file may reach the
    // import.
    mime.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/m/a.mov")), QUrl(QStringLiteral("https://x.example/b.mov"))});
    grid.importDrop(mime);
    // Runs pending work first, so an import that the drop put off has happened before it is looked
    // at.
    scheduler.runPending();
    ASSERT_EQ(imports.size(), 1);
    EXPECT_FALSE(imports[0].placeOnTimeline);
    EXPECT_EQ(imports[0].files, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/m/a.mov"))});
}

// As many columns fit as (width + 8) / 148, rounded down, but at least one. At 287 that is 295 /
// 148, so one column takes the full width; at 288 it is exactly 2, each (288 - 8) / 2 = 140 wide.
// At 600 there are four, each (600 - 24) / 4 = 144. A grid of 100 keeps its column at 140, wider
// than itself.
TEST(MediaGridColumns, ColumnsAreAtLeast140PointsWithEightBetween)
{
    const struct {
        double width;
        int columns;
        double column;
    } cases[] = {{100, 1, 140}, {140, 1, 140}, {287, 1, 287}, {288, 2, 140}, {330, 2, 161}, {600, 4, 144}};
    for (const auto& c : cases) {
        EXPECT_EQ(MediaGrid::columns(c.width), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(MediaGrid::columnWidth(c.width), c.column) << c.width;
    }
}

TEST_F(BrowserViews, ANewPanelShowsMediaAndEveryTabStartsAfresh)
{
    // Plain labels take the place of the two tabs; their texts are enough to tell which one the
    // panel shows.
    services.effectsTab = [](EditorModel&, const Look&) { return new QLabel(QStringLiteral("effects")); };
    services.musicTab = [](EditorModel&, const Look&) { return new QLabel(QStringLiteral("music")); };
    BrowserPanel panel(*model, look, services);
    EXPECT_EQ(panel.tab(), 0);
    EXPECT_EQ(panel.tabs()->index(), 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(panel.tabs()->button(i));
    EXPECT_EQ(panel.tabs()->button(4)->text(), QStringLiteral("Music"));
    auto* bin = qobject_cast<MediaBinView*>(panel.current());
    ASSERT_TRUE(bin);
    // Opened only to have some state that the bin should lose on the way to another tab and back.
    bin->stickers()->header()->click();
    EXPECT_TRUE(bin->stickers()->list().open());

    panel.tabs()->button(4)->click();
    EXPECT_EQ(qobject_cast<QLabel*>(panel.current())->text(), QStringLiteral("music"));
    panel.tabs()->button(0)->click();
    bin = qobject_cast<MediaBinView*>(panel.current());
    ASSERT_TRUE(bin);
    EXPECT_FALSE(bin->stickers()->list().open());
    // Past the buttons 0 to 4 checked above, so the tab is set by number instead of by a click.
    // inherits() goes by the class name, namespace included, so the class itself need not be known
    // here.
    panel.setTab(7);
    EXPECT_TRUE(panel.current()->inherits("tx::TitlesTab"));
}

} // namespace

} // namespace tx::test
