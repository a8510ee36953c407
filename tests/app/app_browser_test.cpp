// The browser panel in the composed program: it fills the compact layout's browser place, two
// generated movies dropped on the media bin show as two cards with their thumbnails, and a card
// dragged onto a timeline lane (the drag's data as the grid makes it, delivered as drag events)
// becomes a clip of that very item. The Effects tab puts looks on clips; the Music tab adds songs.
#include "app_driver.h"

#include "browser/effects_list_model.h"
#include "browser/media_list_model.h"
#include "editor/interaction.h"
#include "platform/sys/defaults.h"
#include "presets/library.h"
#include "ui/browser/browser_panel.h"
#include "ui/browser/effects_tab.h"
#include "ui/browser/effects_tab_list.h"
#include "ui/browser/media_bin_view.h"
#include "ui/browser/media_grid.h"
#include "ui/browser/music_tab.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/label2.h"
#include "ui/window/favorites.h"
#include "ui/window/undock_key.h"
#include "ui/window/workspace.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <memory>

namespace tx::test {

namespace {

constexpr QRgb orangeFill = qRgb(0xE0, 0x80, 0x20);

// The row of the list with that name; invalid when none.
QModelIndex rowNamed(const EffectsListModel& list, const QString& name)
{
    for (int i = 0; i < list.rowCount(); ++i)
        if (list.index(i).data(EffectsListModel::nameRole).toString() == name)
            return list.index(i);
    return {};
}

class AppBrowser : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        // The user's music folder, before any App reads it; it holds songs only where a test puts them.
        music = makeTempDir().release();
        musicDir.emplace("XDG_MUSIC_DIR", music->path().toUtf8());
        sources = makeTempDir().release();
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("pattern.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("red.mp4")),
            {"-f", "lavfi", "-i", "color=c=0xE02020:size=320x180:rate=30:duration=3", "-c:v", "libx264",
                "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("orange.mp4")),
            {"-f", "lavfi", "-i", "color=c=0xE08020:size=320x180:rate=30:duration=2", "-c:v", "libx264",
                "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    // The favourites and recents live in the process-wide defaults: each test starts without them.
    void SetUp() override
    {
        AppDriver::SetUp();
        Defaults::standard().remove(Favorites::recentKey);
        Defaults::standard().remove(Favorites::favoritesKey);
    }
    void TearDown() override
    {
        AppDriver::TearDown();
        Defaults::standard().remove(Favorites::recentKey);
        Defaults::standard().remove(Favorites::favoritesKey);
    }
    static void TearDownTestSuite()
    {
        musicDir.reset();
        delete music;
        music = nullptr;
        delete sources;
        sources = nullptr;
    }
    static QUrl source(const char* name)
    {
        return QUrl::fromLocalFile(sources->filePath(QString::fromLatin1(name)));
    }

    BrowserPanel* panel() const { return qobject_cast<BrowserPanel*>(app->view().compact()->browserView()); }
    MediaBinView* bin() const { return qobject_cast<MediaBinView*>(panel()->current()); }

    static inline QTemporaryDir* sources = nullptr;
    static inline QTemporaryDir* music = nullptr;
    static inline std::optional<EnvironmentSwitch> musicDir; // the user's music folder is `music`
};

TEST_F(AppBrowser, DroppedMoviesShowAsCardsWithThumbnailsAndACardDraggedOntoALaneBecomesAClip)
{
    start();
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->isVisible());
    ASSERT_TRUE(bin());
    EXPECT_EQ(bin()->header()->text(), QStringLiteral("Media bin · 0"));
    EXPECT_TRUE(bin()->emptyState()->isVisible());

    // Two files dropped from outside onto the grid go into the bin only.
    MediaGrid* grid = bin()->grid();
    QMimeData files;
    files.setUrls({source("pattern.mp4"), source("red.mp4")});
    const QPoint inside = grid->viewport()->rect().center();
    QDragEnterEvent enter(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &drop);
    ASSERT_TRUE(drop.isAccepted());

    MediaListModel* list = grid->list();
    auto thumb = [list](int row) { return list->index(row).data(MediaListModel::thumbRole).value<QImage>(); };
    ASSERT_TRUE(waitUntil(
        [&] { return list->rowCount() == 2 && !thumb(0).isNull() && !thumb(1).isNull(); }, importWait));
    EXPECT_EQ(bin()->header()->text(), QStringLiteral("Media bin · 2"));
    EXPECT_FALSE(bin()->emptyState()->isVisible());
    for (const Track& track : model().project().tracks)
        EXPECT_TRUE(track.clips.isEmpty()) << "a drop on the bin placed a clip";

    // The second card paints its red thumbnail, not the black ground.
    const QRect card = grid->visualRect(list->index(1));
    ASSERT_FALSE(card.isEmpty());
    const QImage shown = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb middle = shown.pixel(card.center().x(), card.top() + 30);
    EXPECT_GT(qRed(middle), 150);
    EXPECT_LT(qGreen(middle), 90);
    EXPECT_EQ(list->index(1).data(MediaListModel::durationRole).toString(), QStringLiteral("0:03"));

    // A second item of the same file ahead of it: the drag must name its own item, not the file.
    const QUuid red = list->index(1).data(MediaListModel::idRole).toUuid();
    (void)model().edit(QStringLiteral("Twin"), wholeDocument(), [](Project& p) {
        MediaItem twin = p.media[1];
        twin.id = QUuid::createUuid();
        p.media.prepend(twin);
    });
    ASSERT_EQ(list->index(2).data(MediaListModel::idRole).toUuid(), red);

    // The red card dragged onto the bottom video lane at 1 s.
    std::unique_ptr<QMimeData> dragged(grid->dragData(list->index(2)));
    ASSERT_TRUE(dragged);
    ASSERT_TRUE(model().interaction().dragMedia());
    EXPECT_EQ(model().interaction().dragMedia()->id, red);
    const int track = videoTrack();
    dropOnLanes(pointAt(track, 1), *dragged, true);
    ASSERT_TRUE(waitUntil([&] { return !clips(track).isEmpty(); }, importWait));
    const QList<Clip> placed = clips(track);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].mediaID, red);
    EXPECT_NEAR(placed[0].start, 0, 1e-9); // the first clip of an empty timeline starts at 0
    EXPECT_EQ(model().project().media.size(), 3) << "the drag imported its file again";
}

// The Effects tab on the selected clip: "teal" found in every category, a double click on
// "Teal & Orange" puts its three layers on the clip as one undo step and the viewer's picture
// changes; a row dragged onto the clip (the drag's data as the list makes it, delivered as drag
// events) puts its preset on that clip too.
TEST_F(AppBrowser, TealAndOrangeFromTheEffectsTabGoesOnTheSelectedClipAndADraggedRowOntoAClip)
{
    start();
    const int track = videoTrack();
    ASSERT_GE(track, 0);
    dropFiles(pointAt(track, 0.05), {source("orange.mp4")});
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
        << "the movie never reached the timeline; status: " << model().status().toStdString();
    const Clip clip = clips(track)[0];
    click(lanes(), pointAt(track, clip.start + clip.duration / 2));
    ASSERT_EQ(model().selection().clipID(), clip.id) << "the click did not select the clip";
    ASSERT_TRUE(waitUntil([&] { return near(meanOfShown(*app->player()), orangeFill, 1.0, 24); }, 20000))
        << "the viewer never showed the orange picture";
    const std::optional<std::array<double, 3>> before = meanOfShown(*app->player());
    const std::size_t steps = model().undoStack().size();

    ASSERT_TRUE(panel());
    panel()->tabs()->button(1)->click();
    auto* tab = qobject_cast<EffectsTab*>(panel()->current());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->header()->text(), QString::number(Library::presets().size()) + QStringLiteral(" effects"));
    QTest::keyClicks(tab->searchField(), QStringLiteral("teal"));
    EffectsListView* view = tab->view();
    const QModelIndex teal = rowNamed(*tab->list(), QStringLiteral("Teal & Orange"));
    ASSERT_TRUE(teal.isValid()) << "the search did not list Teal & Orange";
    view->scrollTo(teal);
    const QRect row = view->visualRect(teal);
    ASSERT_FALSE(row.isEmpty());
    QTest::mouseDClick(
        view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 60, row.center().y()));

    const Preset* preset = Library::find(QStringLiteral("color-looks.teal-&-orange"));
    ASSERT_NE(preset, nullptr);
    const QList<EffectInstance> effects = model().clip(clip.id)->effects;
    ASSERT_EQ(effects.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(effects[i].engine, preset->instances()[i].engine);
        EXPECT_EQ(effects[i].presetID, preset->id);
    }
    EXPECT_EQ(model().undoStack().size(), steps + 1) << "one undo step";
    EXPECT_EQ(model().status(), QStringLiteral("Added Teal & Orange."));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto now = meanOfShown(*app->player());
            return now
                && std::max({std::abs((*now)[0] - (*before)[0]), std::abs((*now)[1] - (*before)[1]),
                       std::abs((*now)[2] - (*before)[2])})
                > 6;
        },
        20000))
        << "the viewer's colours did not change";

    // Another look dragged from its row onto the clip, with no clip selected.
    tab->searchField()->clear();
    tab->setCategory(QStringLiteral("Black & White"));
    const QModelIndex mono = tab->list()->index(0);
    const QString monoID = mono.data(EffectsListModel::idRole).toString();
    model().setSelection(Selection::none());
    std::unique_ptr<QMimeData> dragged(view->dragData(mono));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->text(), QStringLiteral("fx:") + monoID);
    EXPECT_FALSE(model().interaction().dragMedia());
    dropOnLanes(pointAt(track, clip.start + clip.duration / 2), *dragged, true);
    ASSERT_TRUE(waitUntil([&] { return model().clip(clip.id)->effects.size() > 3; }, 5000))
        << "the dragged look did not reach the clip";
    const QList<EffectInstance> after = model().clip(clip.id)->effects;
    EXPECT_EQ(after.size(), 3 + Library::find(monoID)->instances().size());
    EXPECT_EQ(after.last().presetID, monoID);
    EXPECT_EQ(model().undoStack().size(), steps + 2);
}

// Leaving the Effects tab forgets its search and category: back on it, "All" lists everything.
TEST_F(AppBrowser, TheEffectsTabStartsAfreshAfterAnotherTab)
{
    start();
    ASSERT_TRUE(panel());
    panel()->tabs()->button(1)->click();
    auto* tab = qobject_cast<EffectsTab*>(panel()->current());
    ASSERT_TRUE(tab);
    tab->setCategory(QStringLiteral("Blur"));
    QTest::keyClicks(tab->searchField(), QStringLiteral("soft"));
    EXPECT_LT(tab->list()->rowCount(), int(Library::presets().size()));
    panel()->tabs()->button(0)->click();
    EXPECT_TRUE(bin());
    panel()->tabs()->button(1)->click();
    tab = qobject_cast<EffectsTab*>(panel()->current());
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->searchField()->text().isEmpty());
    EXPECT_EQ(tab->picker()->currentData().toString(), QStringLiteral("All"));
    EXPECT_EQ(tab->list()->rowCount(), int(Library::presets().size()));
}

// The Music tab lists the songs of the user's music folder and adds one to the media bin.
TEST_F(AppBrowser, ASongOfTheMusicFolderGoesFromTheMusicTabIntoTheMediaBin)
{
    ASSERT_TRUE(makeMedia(music->filePath(QStringLiteral("Morning Tune.wav")),
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"}));
    start();
    ASSERT_TRUE(panel());
    panel()->tabs()->button(4)->click();
    auto* tab = qobject_cast<MusicTab*>(panel()->current());
    ASSERT_TRUE(tab);
    if (!tab->onSwitch()->isChecked())
        tab->onSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->rowCount() == 1; }, importWait))
        << tab->headerText().toStdString();
    EXPECT_EQ(tab->headerText(), QStringLiteral("Music · 1 songs"));

    QMenu* menu = tab->rowMenu(0);
    ASSERT_TRUE(menu);
    QAction* add = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Add to Media Bin"))
            add = action;
    ASSERT_TRUE(add);
    add->trigger();
    ASSERT_TRUE(waitUntil([&] { return model().project().media.size() == 1; }, importWait));
    EXPECT_EQ(QFileInfo(model().project().media[0].url.toLocalFile()).fileName(),
        QStringLiteral("Morning Tune.wav"));
}

// A "qvr" song (MP3 data under another extension) dragged the moment it is pressed, before the
// copy the press started can have finished: the drag still carries the playable copy, and dropped
// on the timeline it becomes a clip of that copy.
TEST_F(AppBrowser, ASongDraggedBeforeItsCopyIsMadeCarriesTheCopyOntoTheTimeline)
{
    const QString mp3 = out(QStringLiteral("tune.mp3"));
    ASSERT_TRUE(makeMedia(mp3, {"-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-c:a", "libmp3lame"}));
    // The music folder is the suite's: only this song in it while this test runs.
    for (const QString& name : QDir(music->path()).entryList(QDir::Files))
        QFile::remove(music->filePath(name));
    const QString song = music->filePath(QStringLiteral("Evening Tune.qvr"));
    ASSERT_TRUE(QFile::copy(mp3, song));
    const auto cleanup = qScopeGuard([&] { QFile::remove(song); });
    start();
    ASSERT_TRUE(panel());
    panel()->tabs()->button(4)->click();
    auto* tab = qobject_cast<MusicTab*>(panel()->current());
    ASSERT_TRUE(tab);
    if (!tab->onSwitch()->isChecked())
        tab->onSwitch()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->rowCount() == 1; }, importWait))
        << tab->headerText().toStdString();

    QTest::mousePress(tab->rowWidget(0), Qt::LeftButton, {}, QPoint(150, 10));
    const std::unique_ptr<QMimeData> dragged = tab->dragData(0);
    QTest::mouseRelease(tab->rowWidget(0), Qt::LeftButton, {}, QPoint(150, 10));
    ASSERT_EQ(dragged->urls().size(), 1) << "the drag carried nothing";
    const QString copy = dragged->urls()[0].toLocalFile();
    QFile made(copy), original(mp3);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), original.readAll()) << "the drag carried a half-made copy";

    int track = -1;
    for (int i = 0; i < model().project().tracks.size(); ++i)
        if (model().project().tracks[i].kind == TrackKind::audio && track < 0)
            track = i;
    ASSERT_GE(track, 0);
    dropOnLanes(pointAt(track, 0.05), *dragged, true);
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait))
        << "the song never reached the timeline; status: " << model().status().toStdString();
    const std::optional<MediaItem> item = model().project().mediaItem(clips(track)[0].mediaID);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->url.toLocalFile(), copy);
}

// Undocked by its key, the browser panel itself goes into its own window.
TEST_F(AppBrowser, TheUndockedBrowserShowsThePanelInItsWindow)
{
    start();
    ASSERT_TRUE(panel());
    auto* key = panel()->findChild<UndockKey*>();
    ASSERT_TRUE(key);
    key->click();
    QWidget* window = app->workspace().window(Module::browser);
    ASSERT_TRUE(window);
    EXPECT_TRUE(waitUntil([&] { return window->findChild<BrowserPanel*>() != nullptr; }, 5000));
    app->workspace().dock(Module::browser);
}

} // namespace

} // namespace tx::test
