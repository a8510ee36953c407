/*
 * Drives the compositor through whole requests: each carries a time, an instruction and source
 * buffers, is drawn asynchronously, and reports to a completion that files the result under a
 * number the test waits for. A render context has to be set before a request can be drawn. The
 * project comes from the shared LiveProject unless the instruction pins one, and routes tie a
 * clip's id to the track whose buffer it shows. Further checks count processor cores from a
 * made-up directory tree and look at the instruction's own fields.
 */
#include "render/tx_compositor.h"

#include "model/project.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/video_render_context.h"
#include "platform/media/yuv_conversion.h"
#include "platform/media/yuv_frame_edits.h"
#include "platform/sys/clock.h"
#include "render/basic_frame_renderer.h"
#include "render/tx_instruction.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace tx {

namespace {

using Outcome = AsynchronousVideoCompositionRequest::Outcome;

// Collects request outcomes by request number, and waits for a count of them.
class Outcomes {
public:
    // The callable keeps a pointer to this object, so the object must live until every request
    // given one has completed. The tests see to that by waiting for as many results as they
    // started.
    AsynchronousVideoCompositionRequest::Completion completion(int n)
    {
        return [this, n](MediaTime, AsynchronousVideoCompositionRequest::Result r) {
            std::lock_guard guard(lock_);
            results_[n] = std::move(r);
            changed_.notify_all();
        };
    }
    // Counts distinct request numbers, not calls: two completions with the same number would fill
    // one slot and the count would never be reached. There is no time limit, so a request that
    // never completes blocks the test. The result is a copy taken under the lock.
    std::map<int, AsynchronousVideoCompositionRequest::Result> waitFor(std::size_t count)
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return results_.size() >= count; });
        return results_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<int, AsynchronousVideoCompositionRequest::Result> results_;
};

// Draws a flat colour, but holds every frame until the test opens the gate.
class GateRenderer : public FrameRenderer {
public:
    // The entry is counted and announced before blocking, so waitEntered can tell how many renders
    // are inside. Waiting releases the lock, which lets a second lane enter while the first is
    // held.
    Image render(const Project&, double, QSize size, const Source&) const override
    {
        std::unique_lock guard(lock_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(guard, [&] { return open_; });
        return Image::color(ImageColor::white()).cropped({0, 0, double(size.width()), double(size.height())});
    }
    void waitEntered(int n) const
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return entered_ >= n; });
    }
    // The gate never closes again, so renders that begin after this pass straight through.
    void open() const
    {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }

private:
    // render is const in the interface, so the state it changes has to be mutable.
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    mutable int entered_ = 0;
    mutable bool open_ = false;
};

// Times are stored in 600ths of a second, in which a frame at 30 per second is a whole 20 units.
// The tests here pass a null context and rely on the one given to renderContextChanged.
std::shared_ptr<AsynchronousVideoCompositionRequest> request(double t,
    std::shared_ptr<const VideoCompositionInstruction> instruction,
    std::map<std::int32_t, PixelBufferRef> sources, std::shared_ptr<VideoRenderContext> context,
    AsynchronousVideoCompositionRequest::Completion done)
{
    return std::make_shared<AsynchronousVideoCompositionRequest>(MediaTime::fromSeconds(t, 600),
        std::move(instruction), std::move(sources), std::move(context), std::move(done));
}

// Assembles the bytes, stored blue, green, red, alpha, into 0xAARRGGBB whatever the byte order of
// the host. Opaque blue is stored as FF 00 00 FF and reads 0xFF0000FF.
std::uint32_t pixelAt(const PixelBuffer& b, int x, int y)
{
    const std::uint8_t* p = b.row(y) + 4 * x;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

} // namespace

TEST(CompositorLanes, PhysicalCoresCountDistinctCoresOfTheTopologyAndZeroWhenUnreadable)
{
    auto dir = test::makeTempDir();
    const auto core = [&](const QString& cpu, int package, int id) {
        const QString topo = dir->path() + "/" + cpu + "/topology";
        QDir().mkpath(topo);
        QFile p(topo + "/physical_package_id");
        // A failed ASSERT returns only from this lambda; the test goes on and then fails in its
        // counts.
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(QByteArray::number(package) + "\n");
        QFile c(topo + "/core_id");
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        c.write(QByteArray::number(id) + "\n");
    };
    // Two packages of two cores, each core with two hardware threads.
    int n = 0;
    // This makes eight processors, but core ids 0 and 1 occur in both packages. Only distinct
    // pairs of package and core give 4: ids alone would give 2, and processors 8.
    for (int package = 0; package < 2; ++package)
        for (int id = 0; id < 2; ++id)
            for (int thread = 0; thread < 2; ++thread)
                core(QStringLiteral("cpu%1").arg(n++), package, id);
    QDir().mkpath(dir->path() + "/cpufreq"); // not a processor
    EXPECT_EQ(TXCompositor::physicalCores(dir->path()), 4);

    QDir().mkpath(dir->path() + "/cpu99"); // a processor without topology
    // One processor that cannot be read turns the whole answer into 0, not into the 4 cores that
    // were readable.
    EXPECT_EQ(TXCompositor::physicalCores(dir->path()), 0);
    EXPECT_EQ(TXCompositor::physicalCores(dir->path() + "/missing"), 0);
}

TEST(TXInstructionTest, AnEmptyTrackListLeavesTheRequiredTracksAbsent)
{
    const TimeRange range {MediaTime::zero(), MediaTime(1, 30)};
    const TXInstruction empty(range, {});
    // An empty list becomes an absent value, not a present but empty vector, so code that reads
    // the field must test it before dereferencing.
    EXPECT_FALSE(empty.requiredSourceTrackIDs.has_value());
    const TXInstruction two(range, {1, 3});
    ASSERT_TRUE(two.requiredSourceTrackIDs.has_value());
    EXPECT_EQ(*two.requiredSourceTrackIDs, (std::vector<std::int32_t> {1, 3}));
    EXPECT_TRUE(two.containsTweening);
    EXPECT_FALSE(two.enablePostProcessing);
    EXPECT_EQ(two.passthroughTrackID, 0);
}

TEST(TXCompositorTest, CancellingFinishesTheWaitingRequestsAndDrawsTheNextOne)
{
    LiveProject live;
    auto gate = std::make_shared<GateRenderer>();
    TXCompositor compositor(TXCompositor::Options {&live, gate, nullptr, 2, nullptr});
    compositor.renderContextChanged(std::make_shared<VideoRenderContext>(QSize(8, 6)));
    auto instruction = std::make_shared<TXInstruction>(
        TimeRange {MediaTime::zero(), MediaTime(10, 1)}, std::vector<std::int32_t> {});
    Outcomes outcomes;
    const auto start = [&](int n) {
        compositor.startRequest(request(n / 30.0, instruction, {}, nullptr, outcomes.completion(n)));
    };
    start(0);
    start(1);
    // Without this wait, request 0 or 1 could still be queued when the cancel comes and would be
    // cancelled too.
    gate->waitEntered(2); // both lanes busy
    for (int n = 2; n < 6; ++n)
        start(n);
    // Cancelling comes before the gate opens, while both lanes are held and requests 2 to 5 can
    // only be waiting. Request 6 starts after the cancel, so it must be drawn like 0 and 1, which
    // were already in a lane.
    compositor.cancelAllPendingVideoCompositionRequests();
    start(6);
    gate->open();

    const auto results = outcomes.waitFor(7);
    for (const auto& [n, r] : results) {
        const bool waiting = n >= 2 && n < 6;
        EXPECT_EQ(r.outcome, waiting ? Outcome::cancelled : Outcome::composed) << "request " << n;
    }
}

TEST(TXCompositorTest, ARequestWithoutRenderContextFailsAndLaterOnesAreDrawn)
{
    LiveProject live;
    TXCompositor compositor(
        TXCompositor::Options {&live, std::make_shared<BasicFrameRenderer>(), nullptr, 2, nullptr});
    auto instruction = std::make_shared<TXInstruction>(
        TimeRange {MediaTime::zero(), MediaTime(10, 1)}, std::vector<std::int32_t> {});
    Outcomes outcomes;
    // Neither the request nor the compositor has a context yet, so this one completes as failed
    // instead of being left without an answer.
    compositor.startRequest(request(0, instruction, {}, nullptr, outcomes.completion(0)));
    auto first = outcomes.waitFor(1);
    ASSERT_EQ(first[0].outcome, Outcome::failed);
    EXPECT_EQ(first[0].error->domain, QStringLiteral("Tavrix"));
    EXPECT_EQ(first[0].error->code, 1);

    compositor.renderContextChanged(std::make_shared<VideoRenderContext>(QSize(8, 6)));
    // Uses the same compositor, to show that a failure does not occupy a lane or stop later work.
    // The outcome goes under number 1, because number 0 already holds the failure.
    compositor.startRequest(request(0, instruction, {}, nullptr, outcomes.completion(1)));
    EXPECT_EQ(outcomes.waitFor(2)[1].outcome, Outcome::composed);
}

TEST(TXCompositorTest, DrawsTheRoutedSourceOverTheBackgroundFromTheLiveOrThePinnedProject)
{
    LiveProject live;
    Project p;
    p.settings.width = 8;
    p.settings.height = 4;
    p.settings.background = RGBA {0, 0, 1, 1}; // blue
    Clip clip;
    clip.start = 0;
    clip.duration = 5;
    clip.mediaID = QUuid::createUuid();
    p.tracks[2].clips = {clip};
    live.set(p);

    // A 4x4 red source fitted into 8x4: red in the middle half, background at the sides.
    auto red = std::make_shared<PixelBuffer>(4, 4);
    red->fill(0xFFFF0000u);
    // The 7 has to agree in three places: this route, the instruction's track list and the key of
    // the source map. The last pair is the source's size.
    LiveProject::Routes routes {{clip.id, LiveProject::Route {7, 1, {4, 4}}}};
    TXCompositor compositor(
        TXCompositor::Options {&live, std::make_shared<BasicFrameRenderer>(), nullptr, 2, nullptr});
    compositor.renderContextChanged(std::make_shared<VideoRenderContext>(QSize(8, 4)));
    const TimeRange range {MediaTime::zero(), MediaTime(10, 1)};
    Outcomes outcomes;
    compositor.startRequest(
        request(1.0, std::make_shared<TXInstruction>(range, std::vector<std::int32_t> {7}, routes),
            {{7, red}}, nullptr, outcomes.completion(0)));

    // The same request with a pinned project whose background is green and whose clip is hidden.
    Project pinned = p;
    pinned.settings.background = RGBA {0, 1, 0, 1};
    // Hiding the track leaves plain green everywhere. Had the live project been used, the pixel
    // checked at (3, 1) would be red.
    pinned.tracks[2].hidden = true;
    compositor.startRequest(request(1.0,
        std::make_shared<TXInstruction>(
            range, std::vector<std::int32_t> {7}, routes, std::make_shared<const Project>(pinned)),
        {{7, red}}, nullptr, outcomes.completion(1)));

    const auto results = outcomes.waitFor(2);
    ASSERT_EQ(results.at(0).outcome, Outcome::composed);
    const PixelBuffer& live0 = *results.at(0).buffer;
    // The source keeps its height of 4 and is centred, (8 - 4) / 2 = 2, so it covers columns 2 to
    // 5. Columns 0 and 7 are background, 3 and 4 are source.
    EXPECT_EQ(pixelAt(live0, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(live0, 3, 1), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(live0, 4, 2), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(live0, 7, 3), 0xFF0000FFu);
    ASSERT_EQ(results.at(1).outcome, Outcome::composed);
    EXPECT_EQ(pixelAt(*results.at(1).buffer, 3, 1), 0xFF00FF00u);
}

TEST(TXCompositorTest, AFullFrameSourceIsCopiedWhenOpaqueAndBlendedOverTheBackgroundWhenNot)
{
    LiveProject live;
    Project p;
    p.settings.background = RGBA {0, 0, 1, 1}; // blue
    Clip clip;
    clip.duration = 5;
    p.tracks[2].clips = {clip};
    live.set(p);
    // The source has the size of the frame, so no scaling or bars come into play and the alpha
    // alone separates the two requests.
    const LiveProject::Routes routes {{clip.id, LiveProject::Route {7, 1, {4, 2}}}};
    TXCompositor compositor(
        TXCompositor::Options {&live, std::make_shared<BasicFrameRenderer>(), nullptr, 2, nullptr});
    compositor.renderContextChanged(std::make_shared<VideoRenderContext>(QSize(4, 2)));
    const auto instruction = std::make_shared<TXInstruction>(
        TimeRange {MediaTime::zero(), MediaTime(10, 1)}, std::vector<std::int32_t> {7}, routes);

    auto opaque = std::make_shared<PixelBuffer>(4, 2);
    opaque->fill(0xFF102030u);
    // Offset 4 * 3 + 2 is the red byte of the fourth pixel. A mark in the last column of the last
    // row would show a picture that was flipped or cut short.
    opaque->row(1)[4 * 3 + 2] = 0x99; // one distinct pixel: bottom right, red 0x99
    auto clear = std::make_shared<PixelBuffer>(4, 2);
    clear->fill(0xFF102030u);
    // Clears all four bytes of pixel (0, 0) only, so its neighbour at (1, 0) still has to come out
    // as the source's colour.
    std::fill_n(clear->row(0), 4, std::uint8_t(0)); // top left fully transparent
    Outcomes outcomes;
    compositor.startRequest(request(1, instruction, {{7, opaque}}, nullptr, outcomes.completion(0)));
    compositor.startRequest(request(1, instruction, {{7, clear}}, nullptr, outcomes.completion(1)));
    const auto results = outcomes.waitFor(2);
    ASSERT_EQ(results.at(0).outcome, Outcome::composed);
    // The two parts combine to 0xFF992030: the changed red with the green and blue of the fill.
    EXPECT_EQ(pixelAt(*results.at(0).buffer, 3, 1), 0xFF990000u | 0x2030u);
    EXPECT_EQ(pixelAt(*results.at(0).buffer, 0, 0), 0xFF102030u);
    ASSERT_EQ(results.at(1).outcome, Outcome::composed);
    EXPECT_EQ(pixelAt(*results.at(1).buffer, 0, 0), 0xFF0000FFu) << "the background shows through";
    EXPECT_EQ(pixelAt(*results.at(1).buffer, 1, 0), 0xFF102030u);
}

// A frame for an encoder of 8-bit 4:2:0 pictures is drawn straight into its planes, in its matrix:
// within a code value of converting the frame's BGRA render, which is made from those planes should
// anything read it. A source handed on whole is not drawn again.
TEST(TXCompositorTest, AFrameForAnEncoderIsDrawnInItsPlanes)
{
    LiveProject live;
    Project p;
    p.settings.width = 16;
    p.settings.height = 8;
    p.settings.background = RGBA {0, 0, 1, 1}; // blue
    Clip clip;
    clip.duration = 5;
    p.tracks[2].clips = {clip};
    live.set(p);
    // An 8x8 source with a ramp, fitted into 16x8 between blue bars.
    auto ramp = std::make_shared<PixelBuffer>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* px = ramp->row(y) + 4 * x;
            // The largest step is 7 * 30 = 210, so the ramps fit in a byte without wrapping. Blue
            // varies across and green down, so a swap of the axes would show in the planes.
            px[0] = std::uint8_t(x * 30);
            px[1] = std::uint8_t(y * 30);
            px[2] = 200;
            px[3] = 255;
        }
    ramp->setOpaque(true);
    auto whole = std::make_shared<PixelBuffer>(16, 8);
    whole->fill(0xFF405060u);
    whole->setOpaque(true);
    const LiveProject::Routes routes {{clip.id, LiveProject::Route {7, 1, {8, 8}}}};
    const auto instruction = std::make_shared<TXInstruction>(
        TimeRange {MediaTime::zero(), MediaTime(10, 1)}, std::vector<std::int32_t> {7}, routes);
    // Every call builds its own compositor, so draws differ only in the context and source passed
    // in. It waits for the result before returning, while the objects that the completion uses
    // still exist.
    const auto draw = [&](std::shared_ptr<VideoRenderContext> context, PixelBufferRef source) {
        TXCompositor compositor(
            TXCompositor::Options {&live, std::make_shared<BasicFrameRenderer>(), nullptr, 2, nullptr});
        compositor.renderContextChanged(std::move(context));
        Outcomes outcomes;
        compositor.startRequest(request(1, instruction, {{7, source}}, nullptr, outcomes.completion(0)));
        const auto results = outcomes.waitFor(1);
        EXPECT_EQ(results.at(0).outcome, Outcome::composed);
        return results.at(0).buffer;
    };
    // Giving the context a matrix is what asks for planes; the same size without one, as below,
    // gives a BGRA buffer.
    const PixelBufferRef planes
        = draw(std::make_shared<VideoRenderContext>(QSize(16, 8), YuvMatrix::bt709), ramp);
    const PixelBufferRef bgra = draw(std::make_shared<VideoRenderContext>(QSize(16, 8)), ramp);
    ASSERT_TRUE(planes && bgra);
    ASSERT_TRUE(planes->drawnYuv());
    EXPECT_FALSE(bgra->drawnYuv());
    // This has to be checked before the call to row further down, since reading the pixels is what
    // creates them.
    EXPECT_FALSE(planes->hasPixels());
    const auto drawn = yuvSourceOf(*planes->drawnYuv());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->matrix, YuvMatrix::bt709);
    // The BGRA render converted as the movie writer converts it.
    std::vector<std::uint8_t> y(16 * 8), u(8 * 4), v(8 * 4);
    std::uint8_t* data[4] = {y.data(), u.data(), v.data(), nullptr};
    const int strides[4] = {16, 8, 8, 0};
    ASSERT_TRUE(bgraToYuv(*bgra, YuvLayout::yuv420, YuvMatrix::bt709, data, strides));
    int worst = 0;
    for (int k = 0; k < 3; ++k) {
        const int w = k ? 8 : 16, h = k ? 4 : 8;
        const std::vector<std::uint8_t>& want = k == 0 ? y : k == 1 ? u : v;
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                worst = std::max(worst,
                    std::abs(int(drawn->data[k][std::ptrdiff_t(r) * drawn->stride[k] + x])
                        - int(want[std::size_t(r * w + x)])));
    }
    EXPECT_LE(worst, 1);
    // The pixels, when read, come from the planes: the bars stay blue.
    EXPECT_TRUE(planes->isOpaque());
    // The 8x8 source is centred in the 16 columns, so columns 0 to 3 are bar. Blue and red get
    // loose limits because the colour has been through YUV and back.
    const std::uint8_t* bar = planes->row(3);
    EXPECT_GT(bar[0], 200);
    EXPECT_LT(bar[2], 30);
    // A source that is the whole frame is handed on as it is.
    const PixelBufferRef handed
        = draw(std::make_shared<VideoRenderContext>(QSize(16, 8), YuvMatrix::bt709), whole);
    // Compares pointers, not pixels: the result is the source's own buffer, so writing to it would
    // change the source as well.
    EXPECT_EQ(handed.get(), whole.get());
    EXPECT_FALSE(handed->drawnYuv());
}

} // namespace tx
