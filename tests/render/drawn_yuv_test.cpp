// Frames an export draws with effects go from the render's working values straight into the
// encoder's 4:2:0, without the 8-bit BGRA picture between: the direct conversion against the two-step
// path (round to BGRA, pad as the movie writer pads, convert) on saturated, translucent and
// out-of-range colours at even and odd sizes, pieces put in any order; the compositor's drawn
// picture against its BGRA frame; and an export with an effect against its own picture.
#include "export_test_fixture.h"
#include "model/project.h"
#include "platform/image/filter.h"
#include "platform/image/pixel_convert.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/drawn_yuv.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/video_render_context.h"
#include "platform/media/yuv_conversion.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"
#include "render/tx_compositor.h"
#include "render/tx_instruction.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

namespace tx {

namespace {

// Planes of an even-sized 4:2:0 picture, tightly packed.
struct Yuv420Planes {
    int width, height; // even
    std::vector<std::uint8_t> y, u, v;

    Yuv420Planes(int w, int h)
        : width(w)
        , height(h)
        , y(std::size_t(w) * h)
        , u(std::size_t(w / 2) * (h / 2))
        , v(std::size_t(w / 2) * (h / 2))
    {
    }
    std::uint8_t* planes[3] {};
    int strides[3] {};
    void point()
    {
        planes[0] = y.data();
        planes[1] = u.data();
        planes[2] = v.data();
        strides[0] = width;
        strides[1] = strides[2] = width / 2;
    }
};

// The largest difference between two planes of equal size.
int worstOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Working values, top row first: primaries and secondaries at full strength, a dark and a light
// grey, translucent ones (premultiplied), values past 0 … 1, colour above alpha, and a NaN.
std::vector<float> saturatedValues(int w, int h, unsigned seed)
{
    static const float kColours[][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1},
        {1, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}, {0.25f, 0.25f, 0.25f, 1}, {0.5f, 0, 0, 0.5f},
        {0, 0.3f, 0.6f, 0.6f}, {1.4f, -0.2f, 0.5f, 1}, {0.9f, 0.2f, 0.1f, 0.4f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f, 1}, {0.2f, 0.8f, 0.4f, 1.3f}};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, int(std::size(kColours)) - 1);
    std::vector<float> v(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        // Runs of one colour, so that the chroma filter meets both edges and flat stretches.
        const int c = (i % 3 == 0) ? pick(random) : -1;
        if (c >= 0)
            std::copy_n(kColours[c], 4, &v[4 * i]);
        else if (i > 0)
            std::copy_n(&v[4 * (i - 1)], 4, &v[4 * i]);
        else
            std::copy_n(kColours[0], 4, &v[0]);
    }
    return v;
}

// The two-step path: rounded to BGRA, padded to the even size by repeating the last column and
// row (as the movie writer pads a frame), converted.
Yuv420Planes twoStep(const std::vector<float>& values, int w, int h, YuvMatrix matrix)
{
    const int ew = (w + 1) & ~1, eh = (h + 1) & ~1;
    PixelBuffer bgra(ew, eh);
    for (int y = 0; y < eh; ++y) {
        std::uint8_t* row = bgra.row(y);
        floatsToBgra(&values[std::size_t(std::min(y, h - 1)) * w * 4], row, w);
        for (int x = w; x < ew; ++x)
            std::copy_n(row + 4 * (w - 1), 4, row + 4 * x);
    }
    Yuv420Planes out(ew, eh);
    out.point();
    EXPECT_TRUE(bgraToYuv(bgra, YuvLayout::yuv420, matrix, out.planes, out.strides, 1));
    return out;
}

// The direct path, the picture put in pieces of tile × tile pixels (cut short at the edges) in a
// shuffled order.
Yuv420Planes direct(const std::vector<float>& values, int w, int h, YuvMatrix matrix, int tile, int bands)
{
    Yuv420Planes out((w + 1) & ~1, (h + 1) & ~1);
    out.point();
    FloatToYuv420 yuv(w, h, matrix, out.planes, out.strides);
    std::vector<std::pair<int, int>> pieces;
    for (int y = 0; y < h; y += tile)
        for (int x = 0; x < w; x += tile)
            pieces.emplace_back(x, y);
    std::shuffle(pieces.begin(), pieces.end(), std::mt19937(7));
    for (const auto& [x0, y0] : pieces)
        for (int y = y0; y < std::min(h, y0 + tile); ++y)
            yuv.put(x0, y, &values[(std::size_t(y) * w + x0) * 4], std::min(tile, w - x0));
    yuv.finish(bands);
    return out;
}

TEST(FloatToYuv420Test, MatchesTheTwoStepPathWithinACodeValueAtEvenAndOddSizes)
{
    const struct {
        int w, h, tile, bands;
        YuvMatrix matrix;
    } cases[] = {
        {64, 36, 16, 0, YuvMatrix::bt709},
        {64, 36, 5, 3, YuvMatrix::bt601},
        {63, 35, 7, 0, YuvMatrix::bt709},
        {33, 18, 4, 1, YuvMatrix::bt601},
        {2, 5, 1, 0, YuvMatrix::bt709},
        {1, 1, 1, 0, YuvMatrix::bt709},
        {3, 2, 2, 4, YuvMatrix::bt601},
        {1920, 1080, 256, 0, YuvMatrix::bt709},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in pieces of " << c.tile);
        const std::vector<float> values = saturatedValues(c.w, c.h, unsigned(c.w * 31 + c.h));
        const Yuv420Planes expected = twoStep(values, c.w, c.h, c.matrix);
        const Yuv420Planes got = direct(values, c.w, c.h, c.matrix, c.tile, c.bands);
        // Only the 8-bit rounding of R'G'B' differs: under half a step of each, through the matrix
        // and the chroma filter's taps, stays under one code value before the final rounding.
        EXPECT_LE(worstOf(got.y, expected.y), 1);
        EXPECT_LE(worstOf(got.u, expected.u), 1);
        EXPECT_LE(worstOf(got.v, expected.v), 1);
    }
}

// Limited range: opaque colours inside 0 … 1 give luma in 16 … 235, black and white exactly at the
// ends, and grey no chroma.
TEST(FloatToYuv420Test, WritesLimitedRangeWithGreyWithoutChroma)
{
    const int w = 8, h = 4;
    std::vector<float> values(std::size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        const float g = (i % w) < 4 ? 0.f : 1.f; // black on the left, white on the right
        values[4 * std::size_t(i) + 0] = values[4 * std::size_t(i) + 1] = values[4 * std::size_t(i) + 2] = g;
        values[4 * std::size_t(i) + 3] = 1;
    }
    for (const YuvMatrix matrix : {YuvMatrix::bt601, YuvMatrix::bt709}) {
        const Yuv420Planes out = direct(values, w, h, matrix, 3, 0);
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(out.y[std::size_t(y) * w], 16);
            EXPECT_EQ(out.y[std::size_t(y) * w + w - 1], 235);
        }
        for (std::size_t i = 0; i < out.u.size(); ++i) {
            EXPECT_EQ(out.u[i], 128);
            EXPECT_EQ(out.v[i], 128);
        }
    }
}

// Collects one request's result.
class OneResult {
public:
    AsynchronousVideoCompositionRequest::Completion completion()
    {
        return [this](MediaTime, AsynchronousVideoCompositionRequest::Result r) {
            std::lock_guard guard(lock_);
            result_ = std::move(r);
            done_ = true;
            changed_.notify_all();
        };
    }
    AsynchronousVideoCompositionRequest::Result wait()
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return done_; });
        return std::move(result_);
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    AsynchronousVideoCompositionRequest::Result result_;
};

// Draws a translucent, saturated pattern over the background, pushed past 0 … 1 by a colour
// control: a picture no encoder can make from decoded samples.
class PatternRenderer : public FrameRenderer {
public:
    Image render(const Project&, double, QSize size, const Source&) const override
    {
        const auto pixels = std::make_shared<PixelBuffer>(size.width(), size.height());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const std::uint8_t a = std::uint8_t((x * 37 + y * 11) % 3 == 0 ? 128 : 255);
                const std::uint8_t r = std::uint8_t((x / 3) % 2 ? a : 0),
                                   g = std::uint8_t((y / 2) % 2 ? a : 0);
                const std::uint8_t b = std::uint8_t((x + y) % 5 < 2 ? a : a / 3);
                std::uint8_t* p = pixels->row(y) + 4 * x;
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = a;
            }
        const ImageRect frame {0, 0, double(size.width()), double(size.height())};
        const Image layer = Image::fromBgra(
            pixels, pixels->data(), size.width(), size.height(), pixels->bytesPerRow(), false);
        const Image graded = Filter::apply("CIColorControls",
            {{"inputImage", layer.compositedOver(Image::color(ImageColor {0.1, 0.2, 0.7, 1}).cropped(frame))},
                {"inputSaturation", 1.8}, {"inputContrast", 1.3}, {"inputBrightness", 0.05}});
        return graded.cropped(frame);
    }
};

TEST(DrawnYuvTest, TheCompositorDrawsStraightIntoTheEncodersYuvWhenTheContextNamesIt)
{
    LiveProject live;
    Project p;
    Clip clip;
    clip.duration = 5;
    p.tracks[2].clips = {clip};
    live.set(p);
    const auto instruction = std::make_shared<TXInstruction>(TimeRange {MediaTime::zero(), MediaTime(10, 1)},
        std::vector<std::int32_t> {}, LiveProject::Routes {});
    const auto renderer = std::make_shared<PatternRenderer>();
    const auto draw = [&](QSize size, std::optional<YuvMatrix> matrix) {
        TXCompositor compositor(TXCompositor::Options {&live, renderer, nullptr, 2, nullptr});
        auto context = std::make_shared<VideoRenderContext>(size);
        context->setEncoderYuv(matrix);
        compositor.renderContextChanged(context);
        OneResult result;
        compositor.startRequest(std::make_shared<AsynchronousVideoCompositionRequest>(MediaTime(1, 1),
            instruction, std::map<std::int32_t, PixelBufferRef> {}, nullptr, result.completion()));
        return result.wait();
    };
    for (const YuvMatrix matrix : {YuvMatrix::bt709, YuvMatrix::bt601}) {
        for (const QSize size : {QSize(96, 54), QSize(300, 130)}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
            const auto drawn = draw(size, matrix);
            const auto plain = draw(size, std::nullopt);
            ASSERT_TRUE(drawn.buffer && plain.buffer);
            EXPECT_FALSE(plain.buffer->yuvSource());
            const std::shared_ptr<const YuvPicture>& picture = drawn.buffer->yuvSource();
            ASSERT_TRUE(picture);
            EXPECT_TRUE(DrawnYuvPictures::isDrawn(*picture));
            const AVFrame* f = picture->frame();
            EXPECT_EQ(f->format, AV_PIX_FMT_YUV420P);
            EXPECT_EQ(f->color_range, AVCOL_RANGE_MPEG);
            EXPECT_EQ(ff::effectiveColorspace(f->colorspace, f->height),
                matrix == YuvMatrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
            // The BGRA frame through the writer's own conversion: the drawn samples within a code value.
            Yuv420Planes expected(size.width(), size.height());
            expected.point();
            ASSERT_TRUE(
                bgraToYuv(*plain.buffer, YuvLayout::yuv420, matrix, expected.planes, expected.strides));
            Yuv420Planes got(size.width(), size.height());
            for (int k = 0; k < 3; ++k) {
                std::vector<std::uint8_t>& plane = k == 0 ? got.y : k == 1 ? got.u : got.v;
                const int w = k == 0 ? size.width() : size.width() / 2,
                          h = k == 0 ? size.height() : size.height() / 2;
                for (int y = 0; y < h; ++y)
                    std::copy_n(f->data[k] + std::ptrdiff_t(y) * f->linesize[k], w,
                        plane.begin() + std::ptrdiff_t(y) * w);
            }
            EXPECT_LE(worstOf(got.y, expected.y), 1);
            EXPECT_LE(worstOf(got.u, expected.u), 1);
            EXPECT_LE(worstOf(got.v, expected.v), 1);
            // Read as BGRA, the drawn frame is the plain one byte for byte.
            for (int y = 0; y < size.height(); ++y)
                ASSERT_TRUE(std::equal(
                    drawn.buffer->row(y), drawn.buffer->row(y) + 4 * size.width(), plain.buffer->row(y)))
                    << "row " << y;
        }
    }
    // An odd size has no 4:2:0 picture of its own: the frame stays BGRA, padded by the writer.
    const auto odd = draw(QSize(95, 53), YuvMatrix::bt709);
    ASSERT_TRUE(odd.buffer);
    EXPECT_FALSE(odd.buffer->yuvSource());
}

// A clip with an effect, exported as H.264 (drawn in 4:2:0) and as a PNG sequence (its BGRA
// picture), comes out the same picture: the movie decoded to RGB is within the loss of 4:2:0 chroma
// of the PNG frame, and no frame counts as kept from decoded samples.
class DrawnYuvExport : public test::ExportFixture {
protected:
    DrawnYuvExport()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
        settings.encoderQuality = 0; // lossless in 8-bit x264
    }
};

TEST_F(DrawnYuvExport, AnEffectExportIsItsPictureInYuv)
{
    const QString in = out->filePath("bars.mp4");
    ASSERT_TRUE(test::makeMedia(in,
        {"-f", "lavfi", "-i", "smptehdbars=size=320x180:rate=30:duration=0.2", "-c:v", "libx264", "-preset",
            "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"}));
    const MediaItem m = mediaItem(in, 0.2, true, false, {320, 180});
    Project p;
    p.settings.width = 320;
    p.settings.height = 180;
    p.settings.fps = 30;
    p.media = {m};
    Clip c = clip(m.id, 0, 0.2);
    EffectInstance fx;
    fx.engine = QStringLiteral("exposure");
    fx.params.insert(QStringLiteral("ev"), Keyframed(0.5));
    c.effects = {fx};
    p.tracks[2].clips = {c};

    std::int64_t kept = -1;
    settings.framesKeptInYuv = &kept;
    const QString movie = out->filePath("graded.mp4");
    ASSERT_FALSE(Exporter::exportProject(p, movie, Exporter::Format::h264, {}, settings));
    EXPECT_EQ(kept, 0);
    settings.framesKeptInYuv = nullptr;
    const QString frames = out->filePath("frames");
    ASSERT_FALSE(Exporter::exportProject(p, frames, Exporter::Format::pngSequence, {}, settings));
    const QStringList pngs = QDir(frames).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(pngs.isEmpty());

    // The first frame of each, as RGB from the ffmpeg program's own conversion.
    const auto rgb = [](const QString& file) {
        QByteArray raw;
        EXPECT_EQ(
            test::runProgram("ffmpeg",
                {"-v", "error", "-i", file, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                &raw),
            0);
        return raw;
    };
    const QByteArray fromMovie = rgb(movie);
    const QByteArray fromPicture = rgb(QDir(frames).filePath(pngs.first()));
    ASSERT_EQ(fromMovie.size(), qsizetype(320) * 180 * 3);
    ASSERT_EQ(fromPicture.size(), fromMovie.size());
    double squares = 0;
    for (qsizetype i = 0; i < fromMovie.size(); ++i) {
        const double d = double(quint8(fromMovie[i])) - double(quint8(fromPicture[i]));
        squares += d * d;
    }
    const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(squares / double(fromMovie.size()), 1e-9));
    // Colour bars lose detail only at their edges in 4:2:0; a wrong matrix, range or siting would
    // cost far more.
    EXPECT_GT(psnr, 35.0);
}

} // namespace

} // namespace tx
