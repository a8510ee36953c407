// Quitting the composed program, offscreen, while File › Export Movie writes: the export stops and
// its hidden partial file and lock file beside the destination are gone by the time the program
// ends, not left for the next export into that folder. The export is held part-way by a gate in its
// compositor, so it is still writing when the test quits however fast the machine is.
#include "app_driver.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/video_compositor.h"
#include "render/frame_renderer.h"
#include "render/partial_file.h"
#include "render/tx_compositor.h"

#include <QDir>
#include <mutex>
#include <vector>

namespace tx::test {
namespace {

// Shared by the test and the compositors of its exports: the first `open` frames are drawn, every
// later request is held unfinished until the export is cancelled.
struct ExportGate {
    static constexpr int open = 5;
    std::mutex lock;
    int drawn = 0; // guarded by lock
    std::vector<std::shared_ptr<AsynchronousVideoCompositionRequest>> held; // guarded by lock
    std::atomic<bool> holding {false};
};

// The export's own compositor behind the gate.
class GatedCompositor : public VideoCompositor {
public:
    GatedCompositor(std::shared_ptr<VideoCompositor> inner, std::shared_ptr<ExportGate> gate)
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
            if (gate_->drawn >= ExportGate::open) {
                gate_->held.push_back(std::move(request));
                gate_->holding = true;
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
    std::shared_ptr<ExportGate> gate_;
};

class AppExportQuit : public AppDriver {
protected:
    void SetUp() override
    {
        AppDriver::SetUp();
        // The program again, on a queue whose exports draw through the gate.
        releaseApp(app);
        queue.reset();
        ExportQueue::Options exports;
        exports.playSound = [](const QString&) {};
        exports.reveal = [this](const QUrl& url) { revealed.append(url); };
        exports.settings.encoderSpeed = QStringLiteral("ultrafast");
        exports.settings.build.compositorFactory = [gate = gate] {
            std::shared_ptr<const FrameRenderer> renderer = FrameRenderer::current();
            if (auto own = renderer->withOwnCaches())
                renderer = std::move(own);
            return std::make_shared<GatedCompositor>(
                std::make_shared<TXCompositor>(TXCompositor::Options {nullptr, std::move(renderer)}), gate);
        };
        queue = std::make_unique<ExportQueue>(exports);
        app = std::make_unique<App>(appOptions());
    }

    QStringList partialFiles() const
    {
        QStringList found;
        for (const QString& name : QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (PartialFile::isPartialName(name))
                found.append(name);
        return found;
    }

    std::shared_ptr<ExportGate> gate = std::make_shared<ExportGate>();
};

TEST_F(AppExportQuit, QuittingDuringAnExportTakesItsPartialAndLockFiles)
{
    const QString source = out(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(makeMedia(source,
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=4", "-c:v", "libx264", "-preset",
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
    // Part of the movie written, the rest held back by the gate.
    ASSERT_TRUE(waitUntil([&] { return gate->holding || !job(id).isActive(); }, exportWait));
    ASSERT_TRUE(job(id).isActive()) << "the export ended before the program quit";
    EXPECT_EQ(partialFiles().size(), 2) << partialFiles().join(u' ').toStdString();

    // What QApplication::exec() emits once its loop has ended.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(partialFiles().isEmpty()) << partialFiles().join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(movie));

    // The queue hears of the stopped job (and clears the request) before the next test exports.
    EXPECT_TRUE(waitUntil([&] { return !job(id).isActive(); }, exportWait));
}

} // namespace
} // namespace tx::test
