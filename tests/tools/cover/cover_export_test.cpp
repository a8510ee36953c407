/*
 * Checks how covers become files: a wished title is cut down to a base name, a free file name is
 * found for each size, and the encoded image is written under it. The tests read results back from
 * temporary folders, so names, formats, pixel sizes and contents are checked on real files. A save
 * reports through Written, whose urls follow the order of CoverSizes::all() and whose error is set
 * when writing fails.
 */
#include "tools/cover/cover_export.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

namespace tx {
namespace {

TEST(CoverExportName, CutsUnsafeCharactersTrimsAndShortens)
{
    struct Case {
        QString wished;
        QString fallback;
        QString expected;
    };
    // The text is 61 characters long with a blank at index 47; the expected 47 characters stop
    // just before it, so the shortened name has no trailing blank.
    const QString sixty = QStringLiteral("abcdefghij").repeated(4) + QStringLiteral("abcdefg xyzabcdefghij");
    // Each unsafe character becomes one blank and runs are not merged: the colon and the blank
    // after it leave two in "Me You  a trip", while the one from the question mark is trimmed off
    // the end. A wish with nothing left gives way to the fallback, which is cleaned the same way,
    // and Cover is the last resort.
    const std::vector<Case> cases {
        {QStringLiteral("  Me/You: a trip?  "), QStringLiteral("P"), QStringLiteral("Me You  a trip")},
        {QStringLiteral(" /:* \t"), QStringLiteral("Fall/back"), QStringLiteral("Fall back")},
        {QString(), QStringLiteral("Project"), QStringLiteral("Project")},
        {sixty, QStringLiteral("P"), sixty.left(47)},
        {QStringLiteral("Trip"), QStringLiteral("P"), QStringLiteral("Trip")},
        // Names that cannot be files: a NUL, only dots, nothing at all.
        {QStringLiteral("A") + QChar(0) + QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("A B")},
        {QStringLiteral(".. "), QStringLiteral("Project"), QStringLiteral("Project")},
        {QStringLiteral("..."), QStringLiteral(".."), QStringLiteral("Cover")},
        {QString(), QString(), QStringLiteral("Cover")},
        {QStringLiteral(".hidden"), QStringLiteral("P"), QStringLiteral("hidden")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoverExport::baseName(c.wished, c.fallback), c.expected) << c.wished.toStdString();
    // The project-name fallback never names a path outside the folder.
    EXPECT_FALSE(CoverExport::baseName(QString(), QStringLiteral("../../etc/x")).contains(u'/'));
    EXPECT_FALSE(CoverExport::baseName(QString(), QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                     .contains(QChar(0)));
}

TEST(CoverExportName, UniqueTakesTheNextFreeNumber)
{
    auto dir = test::makeTempDir();
    const QDir folder(dir->path());
    const QUrl url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Trip - Facebook 1200x630.png")));
    EXPECT_EQ(CoverExport::unique(url), url);
    QFile(folder.filePath(QStringLiteral("Trip - Facebook 1200x630 2.png"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(CoverExport::unique(url), url) << "a free name stays, numbered ones notwithstanding";
    QFile(url.toLocalFile()).open(QIODevice::WriteOnly);
    // Now the plain name and number 2 are both taken, so counting on from 2 reaches 3.
    EXPECT_EQ(CoverExport::unique(url).fileName(), QStringLiteral("Trip - Facebook 1200x630 3.png"));
}

TEST(CoverExportFiles, EveryCatalogueSizeDecodesAtExactlyItsSize)
{
    for (bool jpeg : {false, true}) {
        auto dir = test::makeTempDir();
        CoverDesign d;
        d.title = QStringLiteral("Trip");
        const CoverExport::Written w
            = CoverExport::writeAll(d, std::nullopt, dir->path(), QStringLiteral("Trip"), jpeg);
        ASSERT_FALSE(w.error) << w.error->toStdString();
        // Must hold before the loop, which indexes both lists together.
        ASSERT_EQ(w.urls.size(), CoverSizes::all().size());
        for (qsizetype i = 0; i < w.urls.size(); ++i) {
            const CoverSize& size = CoverSizes::all()[i];
            const QString name = QStringLiteral("Trip - ") + size.file
                + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
            EXPECT_EQ(w.urls[i].fileName(), name);
            QImageReader reader(w.urls[i].toLocalFile());
            // format() has to come before read(), because it is empty once the image has been
            // read.
            EXPECT_EQ(
                QString::fromLatin1(reader.format()), jpeg ? QStringLiteral("jpeg") : QStringLiteral("png"));
            EXPECT_EQ(reader.read().size(), QSize(size.width, size.height)) << name.toStdString();
        }
    }
}

TEST(CoverExportFiles, NeverOverwritesAndTwoConcurrentSavesMakeTwoFilesEach)
{
    auto dir = test::makeTempDir();
    CoverDesign d;
    d.darken = d.vignette = d.pop = d.shade = 0;
    CoverExport::Written a, b;
    // Each thread fills its own Written and shares the design and folder; a and b are looked at
    // only after both joins.
    std::thread one(
        [&] { a = CoverExport::writeAll(d, std::nullopt, dir->path(), QStringLiteral("Trip"), true); });
    std::thread two(
        [&] { b = CoverExport::writeAll(d, std::nullopt, dir->path(), QStringLiteral("Trip"), true); });
    one.join();
    two.join();
    ASSERT_FALSE(a.error);
    ASSERT_FALSE(b.error);
    QSet<QUrl> all;
    for (const QUrl& u : a.urls + b.urls)
        all.insert(u);
    // Two saves of six sizes: a name claimed by both would shrink the set.
    EXPECT_EQ(all.size(), 12);
    // The same count on disk shows that no file replaced another and no extra one was left behind.
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 12);
    const CoverExport::Written third
        = CoverExport::writeAll(d, std::nullopt, dir->path(), QStringLiteral("Trip"), true);
    // The two saves used up the plain name and number 2 for this size, whichever came first, so
    // the third gets 3.
    EXPECT_EQ(third.urls.front().fileName(), QStringLiteral("Trip - YouTube 1280x720 3.jpg"));
}

TEST(CoverExportFiles, CreateNewTakesTheNextNumberWhenTheNameIsTaken)
{
    auto dir = test::makeTempDir();
    const QUrl url = QUrl::fromLocalFile(QDir(dir->path()).filePath(QStringLiteral("c.png")));
    QString error;
    EXPECT_EQ(CoverExport::createNew(url, "one", &error), url);
    const std::optional<QUrl> second = CoverExport::createNew(url, "two", &error);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->fileName(), QStringLiteral("c 2.png"));
    QFile first(url.toLocalFile());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("one"));
    EXPECT_FALSE(CoverExport::createNew(
        QUrl::fromLocalFile(QStringLiteral("/nonexistent-folder/x.png")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CoverExportFiles, AFailedWriteReportsItsOwnError)
{
    CoverDesign d;
    const CoverExport::Written w = CoverExport::writeAll(
        d, std::nullopt, QStringLiteral("/nonexistent-folder"), QStringLiteral("T"), false);
    EXPECT_TRUE(w.urls.isEmpty());
    ASSERT_TRUE(w.error);
    EXPECT_FALSE(w.error->isEmpty());
    // The message uses the shown name with its U+00D7 sign, not the file part.
    EXPECT_EQ(CoverExport::drawError(CoverSizes::all()[1]),
        QStringLiteral("The Shorts / TikTok / Reels (1080 \u00D7 1920) cover couldn't be drawn."));
}

} // namespace
} // namespace tx
