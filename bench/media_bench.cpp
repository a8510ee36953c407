// Media layer against the ffmpeg program, on the same 1080p H.264 file and the same cores:
//   Decode/Layer         every frame decoded and converted to BGRA through a track frame source
//   Decode/FfmpegProgram ffmpeg -i file -f null -
//   Export/Layer         pass-through composition exported as H.264 + AAC (x264 veryfast, crf 18)
//   Export/FfmpegProgram the same file transcoded by the program with the same encoder settings
//   Convert/...          one 1080p picture between BGRA and 4:2:0 YUV on one thread
// Run under `taskset -c 0,1` for the two-core figures. Times are wall clock (UseRealTime), but for
// the conversions' processor time.
#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/track_frame_source.h"
#include "platform/media/video_compositor.h"
#include "platform/media/video_render_context.h"
#include "platform/media/yuv_conversion.h"

#include "bench_support.h"
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace tx;

namespace {

QTemporaryDir& dir()
{
    return bench::mediaDir();
}

bool run(const QStringList& args)
{
    return bench::runFfmpeg(args, 600000);
}

// 1080p30 testsrc2, 10 s, H.264 (and AAC for the export file).
QString decodeFile()
{
    static const QString path = [] {
        const QString p = dir().path() + "/hd.mp4";
        run({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v", "libx264", "-preset",
            "veryfast", "-pix_fmt", "yuv420p", p});
        return p;
    }();
    return path;
}

QString exportFile()
{
    static const QString path = [] {
        const QString p = dir().path() + "/hd-av.mp4";
        run({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=4", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:v", "libx264", "-preset",
            "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", p});
        return p;
    }();
    return path;
}

// Copies the first source frame into the output buffer, synchronously.
class CopyCompositor : public VideoCompositor {
public:
    void renderContextChanged(std::shared_ptr<VideoRenderContext> c) override { context_ = std::move(c); }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> r) override
    {
        auto out = context_->newPixelBuffer();
        for (auto id : r->sourceTrackIDs())
            if (auto src = r->sourceFrame(id)) {
                for (int y = 0; y < out->height(); ++y)
                    std::memcpy(out->row(y), src->row(y), std::size_t(out->width()) * 4);
                break;
            }
        r->finish(std::move(out));
    }
    void cancelAllPendingVideoCompositionRequests() override { }

private:
    std::shared_ptr<VideoRenderContext> context_;
};

void Decode_Layer(benchmark::State& state)
{
    auto asset = Asset::make(decodeFile());
    if (!asset->load()) {
        state.SkipWithError("no fixture");
        return;
    }
    const auto track = asset->tracks(MediaType::video).at(0);
    const int frames = int(std::lround(track.timeRange.duration.seconds() * 30));
    for (auto _ : state) {
        Composition comp;
        auto* t = comp.addMutableTrack(MediaType::video);
        t->insertTimeRange(track.timeRange, track, MediaTime::zero());
        TrackFrameSource source(*t, MediaTime(1, 30), 8);
        for (int i = 0; i < frames; ++i)
            benchmark::DoNotOptimize(source.frameAt(MediaTime(i, 30)));
    }
    state.counters["fps"]
        = benchmark::Counter(double(frames) * state.iterations(), benchmark::Counter::kIsRate);
}

void Decode_FfmpegProgram(benchmark::State& state)
{
    const QString file = decodeFile();
    for (auto _ : state)
        run({"-i", file, "-f", "null", "-"});
    state.counters["fps"] = benchmark::Counter(300.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void Export_Layer(benchmark::State& state)
{
    auto asset = Asset::make(exportFile());
    if (!asset->load()) {
        state.SkipWithError("no fixture");
        return;
    }
    auto comp = std::make_shared<Composition>();
    auto* v = comp->addMutableTrack(MediaType::video);
    auto* a = comp->addMutableTrack(MediaType::audio);
    const TimeRange all {MediaTime::zero(), MediaTime(4, 1)};
    v->insertTimeRange(all, asset->tracks(MediaType::video).at(0), MediaTime::zero());
    a->insertTimeRange(all, asset->tracks(MediaType::audio).at(0), MediaTime::zero());
    VideoComposition vc;
    vc.renderSize = {1920, 1080};
    vc.frameDuration = {1, 30};
    vc.instructions.push_back(
        std::make_shared<VideoCompositionInstruction>(all, std::vector<std::int32_t> {v->trackID()}));
    vc.customVideoCompositorFactory = [] { return std::make_shared<CopyCompositor>(); };
    const QString out = dir().path() + "/layer-out.mp4";
    for (auto _ : state) {
        auto session = ExportSession::make(comp, ExportSession::Preset::highestQuality);
        session->setOutputPath(out);
        session->setVideoComposition(vc);
        session->setEncoderSpeed("veryfast");
        session->exportAsynchronously({});
        session->waitUntilFinished();
        if (session->status() != ExportSession::Status::completed)
            state.SkipWithError("export failed");
    }
    state.counters["fps"] = benchmark::Counter(120.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void Export_FfmpegProgram(benchmark::State& state)
{
    const QString in = exportFile();
    const QString out = dir().path() + "/program-out.mp4";
    for (auto _ : state)
        run({"-i", in, "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a",
            "aac", "-b:a", "256k", "-ar", "48000", "-ac", "2", out});
    state.counters["fps"] = benchmark::Counter(120.0 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// One 1080p picture converted between BGRA and the encoders' 8-bit 4:2:0 on the calling thread
// alone (one band), as processor time per frame: BGRA to YUV as the movie writer converts a frame
// composed in RGB, and a decoded picture to BGRA as the decoders convert it for the compositor.
void Convert_BgraToYuv420(benchmark::State& state)
{
    constexpr int w = 1920, h = 1080;
    PixelBuffer src(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = src.row(y) + 4 * x;
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t(x ^ y);
            p[2] = std::uint8_t(y * 3 - x);
            p[3] = 255;
        }
    std::vector<std::uint8_t> luma(std::size_t(w) * h), cb(std::size_t(w / 2) * (h / 2)), cr(cb.size());
    std::uint8_t* planes[4] = {luma.data(), cb.data(), cr.data(), nullptr};
    const int strides[4] = {w, w / 2, w / 2, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(bgraToYuv(src, YuvLayout::yuv420, YuvMatrix::bt709, planes, strides, 1));
}

void Convert_Yuv420ToBgra(benchmark::State& state)
{
    constexpr int w = 1920, h = 1080;
    ff::FramePtr frame = ff::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        state.SkipWithError("out of memory");
        return;
    }
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < (k ? h / 2 : h); ++y)
            for (int x = 0; x < (k ? w / 2 : w); ++x)
                frame->data[k][y * frame->linesize[k] + x] = std::uint8_t(x * (k + 1) + y);
    PixelBuffer out(w, h);
    ff::BgraConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(frame.get(), out, 1));
}

BENCHMARK(Convert_BgraToYuv420)->Unit(benchmark::kMillisecond);
BENCHMARK(Convert_Yuv420ToBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode_Layer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Decode_FfmpegProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Export_Layer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Export_FfmpegProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
