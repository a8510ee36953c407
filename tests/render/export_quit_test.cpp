// Quitting while a movie exports: the export is stopped and waited for, so its hidden partial file
// and the lock file beside it are gone by the time the program would end, not left for the next
// export into that folder to sweep up.
#include "export_test_fixture.h"
#include "render/effect_hooks.h"
#include "render/exporter.h"
#include "render/layer_stack_renderer.h"
#include "render/partial_file.h"
#include "render/transition_hook.h"

#include <QDir>
#include <future>
#include <thread>

namespace tx {
namespace {

class ExportQuit : public test::ExportFixture {
protected:
    ExportQuit()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
    }

    static void SetUpTestSuite()
    {
        quitMedia = test::makeTempDir().release();
        // Long enough that the export is still writing when the test quits: the export runs at
        // hundreds of these frames a second, and reports its progress only now and then.
        ASSERT_TRUE(test::makeMedia(quitMedia->filePath(QStringLiteral("long.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=120", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    static void TearDownTestSuite()
    {
        delete quitMedia;
        quitMedia = nullptr;
    }

    static Project longProject()
    {
        const MediaItem m
            = mediaItem(quitMedia->filePath(QStringLiteral("long.mp4")), 120, true, false, {320, 240});
        Project p;
        p.settings.width = 320;
        p.settings.height = 240;
        p.settings.fps = 30;
        p.media = {m};
        p.tracks[2].clips = {clip(m.id, 0, 120)};
        return p;
    }

    // The partial and lock files in the output folder.
    QStringList partialFiles() const
    {
        QStringList found;
        for (const QString& name : QDir(out->path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (PartialFile::isPartialName(name))
                found.append(name);
        return found;
    }

    static inline QTemporaryDir* quitMedia = nullptr;
};

TEST_F(ExportQuit, QuittingDuringAnExportRemovesItsPartialAndLockFiles)
{
    const QString path = out->filePath(QStringLiteral("movie.mp4"));
    std::promise<void> writing;
    std::atomic<bool> told {false};
    auto tell = [&] {
        if (!told.exchange(true))
            writing.set_value();
    };
    std::optional<MediaError> error;
    std::thread exporting([&] {
        // The partial file is there once encoded frames have been written into it.
        error = Exporter::exportProject(
            longProject(), path, Exporter::Format::h264,
            [&](double v) {
                if (v > 0 && v < 1.0)
                    tell();
            },
            settings);
        tell(); // an export that ended first fails the test rather than hanging it
    });
    writing.get_future().wait();
    const QStringList during = partialFiles();

    EXPECT_TRUE(Exporter::stopForQuit());
    // Looked at before the export's thread is joined: the wait alone must have taken them.
    const QStringList after = partialFiles();
    exporting.join();

    EXPECT_EQ(during.size(), 2) << during.join(u' ').toStdString();
    EXPECT_TRUE(after.isEmpty()) << after.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->code == Exporter::unfinished || error->code == Exporter::cancelledCode) << error->code;
    EXPECT_FALSE(Exporter::current());
}

TEST_F(ExportQuit, QuittingWithoutAnExportReturnsAtOnce)
{
    EXPECT_TRUE(Exporter::stopForQuit(0));
    EXPECT_TRUE(Exporter::wasCancelled());
}

} // namespace
} // namespace tx
