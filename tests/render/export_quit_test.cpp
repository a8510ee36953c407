// Quitting while a movie exports: the export is stopped and waited for, so its hidden partial file
// and the lock file beside it are gone by the time the program would end, not left for the next
// export into that folder to sweep up. The export is held part-way by a gate in its compositor, so
// it is still writing when the test quits however fast the machine is.
#include "export_test_fixture.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/video_compositor.h"
#include "render/effect_hooks.h"
#include "render/exporter.h"
#include "render/layer_stack_renderer.h"
#include "render/partial_file.h"
#include "render/transition_hook.h"

#include <QDir>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {
namespace {

// Shared by the test and its export's compositor: the first `open` frames are drawn, every later
// request is held unfinished until the export is cancelled.
struct QuitGate {
    static constexpr int open = 5;
    std::mutex lock;
    int drawn = 0; // guarded by lock
    std::vector<std::shared_ptr<AsynchronousVideoCompositionRequest>> held; // guarded by lock
};

// The export's own compositor behind the gate.
class QuitGatedCompositor : public VideoCompositor {
public:
    QuitGatedCompositor(std::shared_ptr<VideoCompositor> inner, std::shared_ptr<QuitGate> gate)
        : inner_(std::move(inner))
        , gate_(std::move(gate))
    {
    }
    void renderContextChanged(std::shared_ptr<VideoRenderContext> context) override
    {
        inner_->renderContextChanged(std::move(context));
    }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        {
            std::lock_guard guard(gate_->lock);
            if (gate_->drawn >= QuitGate::open) {
                gate_->held.push_back(std::move(request));
                return;
            }
            ++gate_->drawn;
        }
        inner_->startRequest(std::move(request));
    }
    void cancelAllPendingVideoCompositionRequests() override
    {
        std::vector<std::shared_ptr<AsynchronousVideoCompositionRequest>> held;
        {
            std::lock_guard guard(gate_->lock);
            held.swap(gate_->held);
        }
        for (const auto& request : held)
            request->finishCancelledRequest();
        inner_->cancelAllPendingVideoCompositionRequests();
    }

private:
    std::shared_ptr<VideoCompositor> inner_;
    std::shared_ptr<QuitGate> gate_;
};

class ExportQuit : public test::ExportFixture {
protected:
    ExportQuit()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
    }

    void SetUp() override
    {
        ExportFixture::SetUp();
        settings.build.compositorFactory = [gate = gate, live = &live] {
            return std::make_shared<QuitGatedCompositor>(
                std::make_shared<TXCompositor>(TXCompositor::Options {live,
                    std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()), nullptr, 2,
                    nullptr}),
                gate);
        };
    }

    static void SetUpTestSuite()
    {
        quitMedia = test::makeTempDir().release();
        ASSERT_TRUE(test::makeMedia(quitMedia->filePath(QStringLiteral("short.mp4")),
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=3", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p"}));
    }
    static void TearDownTestSuite()
    {
        delete quitMedia;
        quitMedia = nullptr;
    }

    static Project shortProject()
    {
        const MediaItem m
            = mediaItem(quitMedia->filePath(QStringLiteral("short.mp4")), 3, true, false, {320, 240});
        Project p;
        p.settings.width = 320;
        p.settings.height = 240;
        p.settings.fps = 30;
        p.media = {m};
        p.tracks[2].clips = {clip(m.id, 0, 3)};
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

    std::shared_ptr<QuitGate> gate = std::make_shared<QuitGate>();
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
            shortProject(), path, Exporter::Format::h264,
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
