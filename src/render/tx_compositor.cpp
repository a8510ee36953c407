#include "render/tx_compositor.h"

#include "model/project.h"
#include "platform/image/bgra_node.h"
#include "platform/image/dissolve_node.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/player_composition_video_source.h"
#include "platform/media/video_render_context.h"
#include "platform/media/yuv_frame_edits.h"
#include "platform/sys/clock.h"
#include "render/frame_renderer.h"
#include "render/picture_in_picture_node.h"
#include "render/render_meter.h"
#include "render/tx_instruction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace tx {

namespace {

std::optional<int> readNumber(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int v = QString::fromLatin1(f.readAll()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool opaque(const PixelBuffer& frame)
{
    if (frame.isOpaque())
        return true;
    // Runs for every source frame: each row is folded without a branch so that it vectorises.
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* row = frame.row(y);
        std::uint8_t all = 255;
        for (int x = 0; x < frame.width(); ++x)
            all &= row[4 * x + 3];
        if (all != 255)
            return false;
    }
    return true;
}

// A picture that is exactly one 8-bit frame of the output's size is kept as it is: converting
// it to working values and back would give the same bytes. A whole source frame is handed on
// itself (frames are never written once decoded); any other such picture is copied.
PixelBufferRef wholeFrame(
    const Image& picture, const std::vector<PixelBufferRef>& sources, PixelBufferRef out)
{
    const auto* frame = dynamic_cast<const BgraNode*>(picture.node().get());
    if (!frame || frame->width() != out->width() || frame->height() != out->height())
        return nullptr;
    for (const PixelBufferRef& source : sources)
        if (frame->owner().get() == source.get() && frame->address() == source->pixelAddress()
            && frame->bytesPerRow() == source->bytesPerRow() && source->size() == out->size())
            return source;
    for (const PixelBufferRef& source : sources)
        source->ensurePixels();
    for (int y = 0; y < out->height(); ++y)
        std::memcpy(out->row(y), frame->pixelAt(0, out->height() - 1 - y), std::size_t(out->width()) * 4);
    return out;
}

// The YUV picture of the source frame that `node` draws whole, when it carries one; of the
// output's size unless any size is allowed (no `size`).
std::shared_ptr<const YuvPicture> yuvOf(
    const NodePtr& node, const std::vector<PixelBufferRef>& sources, std::optional<QSize> size)
{
    const auto* frame = dynamic_cast<const BgraNode*>(node.get());
    if (!frame)
        return nullptr;
    for (const PixelBufferRef& source : sources)
        if (frame->owner().get() == source.get() && frame->address() == source->pixelAddress()
            && frame->bytesPerRow() == source->bytesPerRow() && (!size || source->size() == *size))
            return source->yuvSource();
    return nullptr;
}

// A frame an encoder can make from the source frames' YUV pictures instead of the 8-bit BGRA
// ones: a dissolve between two whole source frames, mixed with the dissolve's own weight, or a
// source frame placed over another on even pixel edges inside the frame (so that 4:2:0 chroma
// samples stay whole), scaled in YUV.
std::shared_ptr<const YuvComposition> yuvComposition(
    const Image& picture, const std::vector<PixelBufferRef>& sources, QSize size)
{
    if (const auto* mix = dynamic_cast<const DissolveNode*>(picture.node().get())) {
        auto from = yuvOf(mix->from(), sources, size);
        auto to = from ? yuvOf(mix->to(), sources, size) : nullptr;
        if (!to)
            return nullptr;
        return std::make_shared<const YuvComposition>(
            YuvComposition {std::move(from), std::move(to), mix->time(), nullptr, {}});
    }
    const auto* pip = dynamic_cast<const PictureInPictureNode*>(picture.node().get());
    if (!pip)
        return nullptr;
    // Frame rows run downwards here; the rectangle is given y up.
    const ImageRect& r = pip->rect();
    const double edges[4] = {r.x, size.height() - r.maxY(), r.width, r.height};
    int even[4];
    for (int i = 0; i < 4; ++i) {
        const double n = std::round(edges[i] / 2) * 2;
        if (!(std::abs(edges[i] - n) < 1e-6) || std::abs(n) > double(1 << 20))
            return nullptr;
        even[i] = int(n);
    }
    const QRect rect(even[0], even[1], even[2], even[3]);
    if (rect.isEmpty() || !QRect(QPoint(0, 0), size).contains(rect))
        return nullptr;
    auto base = yuvOf(pip->base().node(), sources, size);
    auto inset = base ? yuvOf(pip->inset().node(), sources, std::nullopt) : nullptr;
    if (!inset)
        return nullptr;
    return std::make_shared<const YuvComposition>(
        YuvComposition {std::move(base), nullptr, 0, std::move(inset), rect});
}

} // namespace

int TXCompositor::physicalCores(const QString& cpuFolder)
{
    static const QRegularExpression cpuName(QStringLiteral("^cpu[0-9]+$"));
    std::set<std::pair<int, int>> cores;
    const QStringList names = QDir(cpuFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!cpuName.match(name).hasMatch())
            continue;
        const QString topology = cpuFolder + QLatin1Char('/') + name + QStringLiteral("/topology/");
        const auto core = readNumber(topology + QStringLiteral("core_id"));
        const auto package = readNumber(topology + QStringLiteral("physical_package_id"));
        if (!core || !package)
            return 0;
        cores.insert({*package, *core});
    }
    return int(cores.size());
}

int TXCompositor::lanes()
{
    static const int n = PlayerCompositionVideoSource::defaultLanes(physicalCores());
    return n;
}

TXCompositor::TXCompositor()
    : TXCompositor(Options {nullptr, nullptr, &RenderMeter::shared(), 0, nullptr})
{
}

TXCompositor::TXCompositor(Options options)
    : live_(options.live ? *options.live : LiveProject::shared())
    , renderer_(std::move(options.renderer))
    , meter_(options.meter)
    , clock_(options.clock ? *options.clock : Clock::system())
    , lastProject_(live_.current())
    , lastRoutes_(live_.routes())
{
    const int n = options.lanes > 0 ? options.lanes : lanes();
    threads_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        threads_.emplace_back(std::make_unique<LongJob>())->start([this](const std::atomic<bool>&) {
            work();
        });
}

TXCompositor::~TXCompositor()
{
    std::deque<Job> left;
    {
        std::lock_guard guard(queueLock_);
        stopping_ = true;
        left.swap(queue_);
    }
    queueReady_.notify_all();
    for (auto& t : threads_)
        t->join();
    for (Job& job : left)
        job.request->finishCancelledRequest();
}

void TXCompositor::renderContextChanged(std::shared_ptr<VideoRenderContext> context)
{
    std::unique_lock guard(contextLock_);
    context_ = std::move(context);
}

void TXCompositor::startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request)
{
    if (!request)
        return;
    {
        std::lock_guard guard(queueLock_);
        if (!stopping_) {
            queue_.push_back(Job {nextSeq_++, std::move(request)});
            request = nullptr;
        }
    }
    if (request)
        request->finishCancelledRequest();
    else
        queueReady_.notify_one();
}

void TXCompositor::cancelAllPendingVideoCompositionRequests()
{
    std::lock_guard guard(queueLock_);
    cancelBelow_ = nextSeq_;
}

void TXCompositor::work()
{
    for (;;) {
        Job job;
        bool cancelled = false;
        {
            std::unique_lock guard(queueLock_);
            queueReady_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            cancelled = job.seq < cancelBelow_;
        }
        if (cancelled)
            job.request->finishCancelledRequest();
        else
            draw(*job.request);
    }
}

LiveProject::Snapshot TXCompositor::liveProject()
{
    LiveProject::Snapshot fresh = live_.tryCurrent();
    std::lock_guard guard(lastLock_);
    if (fresh)
        lastProject_ = fresh; // the replaced value is still held by the live project's writer
    return lastProject_;
}

LiveProject::RoutesSnapshot TXCompositor::liveRoutes()
{
    LiveProject::RoutesSnapshot fresh = live_.tryRoutes();
    std::lock_guard guard(lastLock_);
    if (fresh)
        lastRoutes_ = fresh;
    return lastRoutes_;
}

void TXCompositor::draw(AsynchronousVideoCompositionRequest& request)
{
    std::shared_lock contextGuard(contextLock_);
    PixelBufferRef out = context_ ? context_->newPixelBuffer() : nullptr;
    if (!out) {
        request.finish(
            MediaError {errorDomain, 1, QStringLiteral("The frame could not be drawn: no render context.")});
        return;
    }
    const double started = clock_.now();
    const double t = request.compositionTime().seconds();

    const auto* instruction = dynamic_cast<const TXInstruction*>(request.videoCompositionInstruction().get());
    const LiveProject::Snapshot project
        = instruction && instruction->pinnedProject ? instruction->pinnedProject : liveProject();
    LiveProject::RoutesSnapshot fallbackRoutes;
    const LiveProject::Routes* routes = nullptr;
    if (instruction)
        routes = &instruction->routes;
    else {
        fallbackRoutes = liveRoutes();
        routes = fallbackRoutes.get();
    }

    std::vector<PixelBufferRef> sources;
    const FrameRenderer::Source source
        = [&](const QUuid& clipID) -> std::optional<FrameRenderer::SourceFrame> {
        const auto route = routes->constFind(clipID);
        if (route == routes->cend())
            return std::nullopt;
        PixelBufferRef frame = request.sourceFrame(route->trackID);
        if (!frame)
            return std::nullopt;
        sources.push_back(frame);
        // Converted to BGRA only when something reads its bytes: a frame handed on whole never is,
        // nor one a look reads through its YUV samples.
        const std::uint8_t* pixels = frame->pixelAddress();
        const int w = frame->width(), h = frame->height(), bpr = frame->bytesPerRow();
        const bool full = opaque(*frame);
        const std::shared_ptr<const YuvPicture>& yuv = frame->yuvSource();
        const std::optional<YuvSource> samples
            = yuv && yuv->width() == w && yuv->height() == h ? yuvSourceOf(*yuv) : std::nullopt;
        PixelBuffer* bytes = frame.get();
        Image image = Image::fromDecodedFrame(
            std::shared_ptr<const void>(std::move(frame)), pixels, w, h, bpr, full,
            [bytes] { bytes->ensurePixels(); }, samples);
        if (route->orientation != 1)
            image = image.oriented(int(route->orientation));
        // The sample aspect ratio is along the stored rows; a quarter turn puts it on the columns.
        const double aspect
            = route->pixelAspect > 0 && std::isfinite(route->pixelAspect) ? route->pixelAspect : 1;
        const bool turned = route->orientation >= 5 && route->orientation <= 8;
        return FrameRenderer::SourceFrame {image, route->natural, full, turned ? 1 / aspect : aspect};
    };

    const QSize size = out->size();
    const std::shared_ptr<const FrameRenderer> renderer = renderer_ ? renderer_ : FrameRenderer::current();
    const Image picture = renderer->render(*project, t, size, source);
    if (PixelBufferRef whole = wholeFrame(picture, sources, out))
        out = std::move(whole);
    else if (auto composition = yuvComposition(picture, sources, size)) {
        // The BGRA pixels are drawn only when something reads them; an encoder that mixes the
        // YUV pictures never does. The picture holds the source frames until then.
        out->setOpaque(true);
        out->setYuvComposition(std::move(composition));
        out->deferPixels([picture, sources](std::uint8_t* data, int bytesPerRow, int width, int height) {
            for (const PixelBufferRef& frame : sources)
                frame->ensurePixels();
            ImageRenderer().render(picture, PixelRect {0, 0, width, height}, data, bytesPerRow);
        });
    } else if (std::optional<VideoRenderContext::DrawnPicture> drawn = context_->newYuvPicture()) {
        // Drawn straight into the encoder's planes (a look's pass writes them from its values);
        // BGRA pixels, should anything read them, are made from those planes. The sources' bytes
        // are made as the render reads them.
        imageRenderer_.renderYuv420(
            picture, PixelRect {0, 0, size.width(), size.height()}, *context_->drawnPlanes(), drawn->planes);
        out->setOpaque(true);
        out->setDrawnYuv(drawn->picture);
        out->deferPixels([yuv = drawn->picture](std::uint8_t* data, int bytesPerRow, int width, int height) {
            yuvToBgra(*yuv, data, bytesPerRow, width, height);
        });
    } else {
        imageRenderer_.render(
            picture, PixelRect {0, 0, size.width(), size.height()}, out->data(), out->bytesPerRow());
    }

    if (meter_)
        meter_->note(clock_.now() - started);
    request.finish(std::move(out));
}

} // namespace tx
