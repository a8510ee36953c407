/*
 * Checks what the media bin shows and does: its texts, its context menu, removing items, copying
 * stickers, conversion rows and the list model. The text and menu tests pass plain values to
 * functions. The others work on the fixture's model, change it, and then look at the project, the
 * status line or the undo steps. Refused actions are covered too, and have to leave the project or
 * the status as it was.
 */
#include "browser/conversion_rows.h"
#include "browser/media_bin.h"
#include "browser/media_list_model.h"
#include "media/logo_overlay.h"
#include "support/editor_fixture.h"

#include <QMimeData>
#include <limits>

namespace tx::test {

namespace {

TEST(MediaBinTexts, DurationsAreWholeMinutesAndSeconds)
{
    // Seconds are cut, not rounded, and minutes run past 60 because there are no hours. Negative,
    // NaN and infinite lengths show as zero. 1e300 is held to the largest int, 2147483647 seconds,
    // which is 35791394 minutes and 7 seconds.
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {
        {0, "0:00"},
        {5, "0:05"},
        {59.99, "0:59"},
        {75.9, "1:15"},
        {3600, "60:00"},
        {-3, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {1e300, "35791394:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaBin::durationText(c.seconds), QString::fromUtf8(c.shown)) << c.seconds;
}

TEST(MediaBinTexts, HeaderCountsTheItems)
{
    EXPECT_EQ(MediaBin::header(0), QStringLiteral("Media bin · 0"));
    EXPECT_EQ(MediaBin::header(3), QStringLiteral("Media bin · 3"));
}

TEST(MediaBinTexts, ConversionStatusTruncatesThePercent)
{
    // Exactly zero means that no progress has been made yet, and NaN is treated the same way.
    EXPECT_EQ(ConversionRows::status(0), QStringLiteral("Converting… (getting ready)"));
    EXPECT_EQ(ConversionRows::status(std::numeric_limits<double>::quiet_NaN()),
        QStringLiteral("Converting… (getting ready)"));
    // 53.7 percent is cut to 53. A tiny fraction such as 0.001 shows 0%, but no longer counts as
    // getting ready.
    EXPECT_EQ(ConversionRows::status(0.537), QStringLiteral("Converting… 53%"));
    EXPECT_EQ(ConversionRows::status(0.99), QStringLiteral("Converting… 99%"));
    EXPECT_EQ(ConversionRows::status(0.001), QStringLiteral("Converting… 0%"));
}

QStringList titles(const QList<MediaBin::MenuEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out.append(e.title);
    return out;
}

TEST(MediaBinMenu, LogoSubmenuOnlyForPicturesAndVideoAndRelinkOnlyOffline)
{
    MediaItem sound;
    sound.hasVideo = false;
    MediaItem still;
    still.hasVideo = true;
    still.isImage = true;
    const QStringList base {QStringLiteral("Add to Timeline"), QStringLiteral("Add to Stickers & Overlays"),
        QStringLiteral("Show in File Manager"), QStringLiteral("Remove from Bin")};
    // Sound that is online gets neither of the two optional entries.
    EXPECT_EQ(titles(MediaBin::menu(sound, false)), base);

    // A picture that is offline gets both optional entries at once, which also fixes where each
    // one stands in the menu.
    const QList<MediaBin::MenuEntry> entries = MediaBin::menu(still, true);
    EXPECT_EQ(titles(entries),
        (QStringList {QStringLiteral("Add to Timeline"), QStringLiteral("Relink…"),
            QStringLiteral("Add as Logo to the Whole Video"), QStringLiteral("Add to Stickers & Overlays"),
            QStringLiteral("Show in File Manager"), QStringLiteral("Remove from Bin")}));
    // Entry 2 is the logo entry, and its submenu offers every corner.
    EXPECT_EQ(entries[2].corners, LogoCorners::allCases);
    EXPECT_TRUE(entries.last().destructive);
}

class MediaBinOps : public EditOps { };

TEST_F(MediaBinOps, RemoveFromBinTakesTheItemAndItsClipsInOneUndoStep)
{
    Project p;
    MediaItem used = media(10);
    MediaItem other = media(4);
    p.media = {other, used};
    // The media identifier is what ties a clip to its item in the bin, and removal finds the clips
    // by it.
    auto clipOf = [](const MediaItem& m, double start) {
        Clip c = makeClip(QStringLiteral("C"), start, 2);
        c.mediaID = m.id;
        return c;
    };
    // The clip to keep lies at 4 to 6, between two that go, and the third track holds only one
    // that goes. Removal therefore has to reach across tracks and pick out single clips.
    const Clip keep = clipOf(other, 4);
    p.tracks[0].clips = {clipOf(used, 0), keep, clipOf(used, 6)};
    p.tracks[2].clips = {clipOf(used, 1)};
    load(p);
    const Project before = project();

    MediaBin::removeFromBin(*model, used.id);

    EXPECT_EQ(project().media, QList<MediaItem> {other});
    ASSERT_EQ(clips(0).size(), 1);
    EXPECT_EQ(clips(0)[0].id, keep.id);
    EXPECT_EQ(clips(0)[0].start, 4); // the gaps stay
    EXPECT_TRUE(clips(2).isEmpty());
    // The item and its three clips must come back with a single undo.
    expectOneUndoStepBackTo(before);
}

TEST_F(MediaBinOps, RemovingAnUnknownItemChangesNothing)
{
    Project p;
    p.media = {media(3)};
    load(p);
    MediaBin::removeFromBin(*model, QUuid::createUuid());
    // An identifier that matches nothing must not leave an empty undo step.
    EXPECT_EQ(steps(), 0u);
}

TEST_F(MediaBinOps, StickersCopyOnceAndSaySoEachTime)
{
    auto src = makeTempDir();
    auto folder = makeTempDir();
    const QString file = QDir(src->path()).filePath(QStringLiteral("Badge.png"));
    // Copying needs a real file on disk; its pixels do not matter.
    QImage(4, 4, QImage::Format_RGB32).save(file);
    MediaItem item = media(5, false, true);
    item.url = QUrl::fromLocalFile(file);
    for (int i = 0; i < 2; ++i) {
        // Clearing the status first proves that the second round, which finds the file already
        // copied, sets the message again.
        model->setStatus(QString());
        EXPECT_TRUE(MediaBin::addToStickers(*model, item, folder->path()));
        EXPECT_EQ(model->status(), MediaBin::stickersAdded);
    }
    // One file after two calls: the second neither fails nor adds a numbered copy.
    EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files), QStringList {QStringLiteral("Badge.png")});

    item.url = QUrl::fromLocalFile(QDir(src->path()).filePath(QStringLiteral("gone.png")));
    // The marker shows that a failed copy leaves the status line alone and reports only through
    // its return value.
    model->setStatus(QStringLiteral("before"));
    EXPECT_FALSE(MediaBin::addToStickers(*model, item, folder->path()));
    EXPECT_EQ(model->status(), QStringLiteral("before"));
}

TEST_F(MediaBinOps, EmptyStateOnlyWithoutMediaAndConversions)
{
    EXPECT_TRUE(MediaBin::showsEmptyState(*model));
    // A running conversion is enough to replace the empty state, even with no media in the
    // project.
    model->setConversions({Conversion(QUrl::fromLocalFile(QStringLiteral("/a/clip.mts")))});
    EXPECT_FALSE(MediaBin::showsEmptyState(*model));
}

TEST_F(MediaBinOps, DismissRemovesOnlyItsOwnRowEvenWithTheSameFileName)
{
    const QUrl same = QUrl::fromLocalFile(QStringLiteral("/a/clip.mts"));
    // a and b share file and error, so only their identifiers tell them apart. Dismissing by name
    // or address would remove both.
    const Conversion a(same, 0, QStringLiteral("bad")), b(same, 0, QStringLiteral("bad")),
        c(QUrl::fromLocalFile(QStringLiteral("/b/other.mts")), 0.4);
    model->setConversions({a, b, c});
    ConversionRows::dismiss(*model, b.id);
    ASSERT_EQ(model->conversions().size(), 2);
    EXPECT_EQ(model->conversions()[0].id, a.id);
    EXPECT_EQ(model->conversions()[1].id, c.id);
    EXPECT_EQ(ConversionRows::fileName(a), QStringLiteral("clip.mts"));
}

TEST_F(MediaBinOps, ListModelFollowsTheProjectAndDragsTheIdAndTheFile)
{
    // The function supplies the thumbnails: one image for items with video and none for sound,
    // which covers both cases below.
    MediaListModel list(*model, [](const MediaItem& m) {
        return m.hasVideo ? QList<QImage> {QImage(8, 4, QImage::Format_RGB32)} : QList<QImage>();
    });
    EXPECT_EQ(list.rowCount(), 0);
    Project p;
    MediaItem clip = media(75.9);
    clip.name = QStringLiteral("Beach");
    clip.url = QUrl::fromLocalFile(QStringLiteral("/m/beach.mov"));
    MediaItem sound = media(3);
    sound.hasVideo = false;
    p.media = {clip, sound};
    (void)model->edit(QStringLiteral("Import"), wholeDocument(), [&](Project& q) { q = p; });
    // The list was made while the project was empty, so these rows show that it follows edits to
    // the model.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0).data(MediaListModel::nameRole).toString(), QStringLiteral("Beach"));
    EXPECT_EQ(list.index(0).data(MediaListModel::durationRole).toString(), QStringLiteral("1:15"));
    EXPECT_FALSE(list.index(0).data(MediaListModel::thumbRole).value<QImage>().isNull());
    EXPECT_TRUE(list.index(1).data(MediaListModel::thumbRole).value<QImage>().isNull());

    EXPECT_FALSE(list.index(0).data(MediaListModel::offlineRole).toBool());
    // Being offline is kept in the model, not in the media item, and the list has to show it
    // without the project changing.
    model->setOffline({clip.id});
    EXPECT_TRUE(list.index(0).data(MediaListModel::offlineRole).toBool());

    std::unique_ptr<QMimeData> mime(list.mimeData({list.index(0)}));
    ASSERT_TRUE(mime);
    const QString text = mime->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("media:")));
    // "media:" has 6 characters and an identifier without braces has 36.
    EXPECT_EQ(text.size(), 6 + 36);
    // Qt writes identifiers in lower case, so the capitals in the dragged text have to be made
    // explicitly.
    EXPECT_EQ(text.mid(6), clip.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(mime->urls(), QList<QUrl> {clip.url});
}

} // namespace

} // namespace tx::test
