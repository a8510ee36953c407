// Quitting the composed program, offscreen, while File › Export Movie writes: the export stops and
// its hidden partial file and lock file beside the destination are gone by the time the program
// ends, not left for the next export into that folder.
#include "app_driver.h"
#include "render/partial_file.h"

#include <QDir>

namespace tx::test {
namespace {

class AppExportQuit : public AppDriver {
protected:
    QStringList partialFiles() const
    {
        QStringList found;
        for (const QString& name : QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (PartialFile::isPartialName(name))
                found.append(name);
        return found;
    }
};

TEST_F(AppExportQuit, QuittingDuringAnExportTakesItsPartialAndLockFiles)
{
    // A movie long enough to be still exporting when the program quits.
    const QString source = out(QStringLiteral("long.mp4"));
    ASSERT_TRUE(makeMedia(source,
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=30", "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv420p"}));
    ASSERT_NO_FATAL_FAILURE(start({QUrl::fromLocalFile(source)}));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Track& t : model().project().tracks)
                if (!t.clips.isEmpty())
                    return true;
            return false;
        },
        importWait))
        << model().status().toStdString();

    const QString movie = out(QStringLiteral("movie.mp4"));
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(movie));
    ASSERT_NO_FATAL_FAILURE(
        choose({QStringLiteral("File"), QStringLiteral("Export Movie"), QStringLiteral("H.264 (MP4)")}));
    ASSERT_FALSE(queue->jobs().isEmpty());
    const QUuid id = queue->jobs().last().id;
    ASSERT_TRUE(waitUntil([&] { return partialFiles().size() == 2 || !job(id).isActive(); }, exportWait));
    ASSERT_TRUE(job(id).isActive()) << "the export ended before the program quit";

    // What QApplication::exec() emits once its loop has ended.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(partialFiles().isEmpty()) << partialFiles().join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(movie));

    // The queue hears of the stopped job (and clears the request) before the next test exports.
    EXPECT_TRUE(waitUntil([&] { return !job(id).isActive(); }, exportWait));
}

} // namespace
} // namespace tx::test
