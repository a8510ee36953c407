// Renders written straight into an encoder's 8-bit 4:2:0 planes: every kind of picture gives, within
// a code value, the planes that converting its 8-bit BGRA render gives (a look's values go into the
// planes unrounded, so they may differ by that much); a picture of bytes gives exactly those. A look
// over a decoded frame that carries its 4:2:0 samples reads them rather than the frame's bytes,
// which are then never made, and gives the planes the look over those bytes gives, within the
// rounding of the bytes.
#include "image_test_support.h"

#include "platform/image/filter.h"
#include "platform/image/yuv420_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tx::test {

namespace {

// The three planes of a width × height picture, rows packed.
struct Planes420 {
    int width, height;
    std::vector<std::uint8_t> y, u, v;
    Planes420(int w, int h)
        : width(w)
        , height(h)
        , y(std::size_t(w) * std::size_t(h), 0)
        , u(std::size_t((w + 1) / 2) * std::size_t((h + 1) / 2), 0)
        , v(u.size(), 0)
    {
    }
    Yuv420Planes planes()
    {
        return {{y.data(), u.data(), v.data()}, {width, (width + 1) / 2, (width + 1) / 2}};
    }
};

// The planes of `picture` over (0, 0, w, h) as the movie writer makes them from its BGRA render:
// each row's bytes to luma and chroma, chroma filtered down.
Planes420 throughBgra(const Image& picture, int w, int h, YuvMatrix matrix)
{
    std::vector<std::uint8_t> bgra(std::size_t(w) * std::size_t(h) * 4);
    EXPECT_TRUE(ImageRenderer().render(picture, {0, 0, w, h}, bgra.data(), w * 4));
    Planes420 out(w, h);
    const YuvCoefficients k = YuvCoefficients::of(matrix);
    std::vector<std::int16_t> u(std::size_t(w) + 2 * kYuvChromaEdge), v(u.size());
    const auto row = [&](int r, const std::int16_t*& ru, const std::int16_t*& rv) {
        std::int16_t* pu = u.data() + kYuvChromaEdge;
        std::int16_t* pv = v.data() + kYuvChromaEdge;
        bgraToYuvRow(bgra.data() + std::size_t(r) * std::size_t(w) * 4, w, k,
            {out.y.data() + std::size_t(r) * std::size_t(w), pu, pv});
        repeatChromaEdges(pu, w);
        repeatChromaEdges(pv, w);
        ru = pu;
        rv = pv;
    };
    halveChroma(w, h, 0, (h + 1) / 2, row, out.u.data(), (w + 1) / 2, out.v.data(), (w + 1) / 2);
    return out;
}

Planes420 straight(const Image& picture, int w, int h, YuvMatrix matrix)
{
    Planes420 out(w, h);
    // Start from bytes no render writes, so that a sample left unwritten shows.
    std::fill(out.y.begin(), out.y.end(), 0xa5);
    std::fill(out.u.begin(), out.u.end(), 0x5a);
    std::fill(out.v.begin(), out.v.end(), 0x3c);
    EXPECT_TRUE(ImageRenderer().renderYuv420(picture, {0, 0, w, h}, matrix, out.planes()));
    return out;
}

// The largest difference of any sample of the three planes.
int worstSample(const Planes420& a, const Planes420& b)
{
    int worst = 0;
    for (const auto& [p, q] : {std::pair {&a.y, &b.y}, std::pair {&a.u, &b.u}, std::pair {&a.v, &b.v}})
        for (std::size_t i = 0; i < p->size(); ++i)
            worst = std::max(worst, std::abs(int((*p)[i]) - int((*q)[i])));
    return worst;
}

// Opaque bytes with ramps, checks and saturated colours, so that chroma has edges to filter.
Image chart(int w, int h)
{
    return bgraImage(w, h, [](int x, int y) {
        const bool check = (x / 5 + y / 3) % 2 != 0;
        return Rgba8 {std::uint8_t(x * 7 % 256), std::uint8_t(check ? 250 : y * 11 % 256),
            std::uint8_t(check ? 10 : (x + y) * 5 % 256), 255};
    });
}

Image filtered(const char* name, FilterParams p)
{
    return Filter::apply(name, p);
}

// A look of three colour filters (one pass over each row).
Image look(const Image& in)
{
    const Image curved = filtered("CIToneCurve",
        {{"inputImage", in}, {"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(0.25, 0.15)},
            {"inputPoint2", ImageVector(0.5, 0.5)}, {"inputPoint3", ImageVector(0.75, 0.85)},
            {"inputPoint4", ImageVector(1, 1)}});
    const Image vivid = filtered("CIVibrance", {{"inputImage", curved}, {"inputAmount", 0.4}});
    return filtered(
        "CIColorControls", {{"inputImage", vivid}, {"inputSaturation", 1.3}, {"inputBrightness", 0.02}});
}

Image overColour(const Image& layer, int w, int h, ImageColor c)
{
    return layer.compositedOver(Image::color(c).cropped({0, 0, double(w), double(h)}))
        .cropped({0, 0, double(w), double(h)});
}

} // namespace

// Every way a render reaches the planes, at an even and an odd size and in both matrices.
TEST(Yuv420Render, GivesTheSamplesOfTheConvertedBgraRender)
{
    struct Case {
        const char* name;
        std::function<Image(int w, int h)> picture;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"bytes", [](int w, int h) { return chart(w, h); }, 0},
        {"a look over bytes", [](int w, int h) { return look(chart(w, h)); }, 1},
        {"a look over the background",
            [](int w, int h) {
                return overColour(look(chart(w, h)), w, h, {0.1, 0.2, 0.3, 1});
            },
            1},
        {"a letterboxed look",
            [](int w, int h) {
                const Image small = chart(w / 2, h - 6).transformed(AffineTransform::translation(w / 4, 3));
                return overColour(look(small), w, h, {0.8, 0.1, 0.2, 1});
            },
            1},
        {"a look over a scaled picture",
            [](int w, int h) {
                const Image small = chart(w / 2 + 1, h / 2 + 1)
                                        .transformed(AffineTransform::scale(1.5, 1.5))
                                        .cropped({0, 0, double(w), double(h)});
                return overColour(look(small), w, h, {0, 0, 0, 1});
            },
            1},
        {"a look over a picture kept whole", [](int w, int h) { return look(chart(w, h).materialized()); },
            1},
        {"a translucent look over a picture",
            [](int w, int h) {
                const Image half = filtered("CIColorMatrix",
                    {{"inputImage", chart(w, h)}, {"inputAVector", ImageVector(0, 0, 0, 0.5)}});
                return look(half)
                    .compositedOver(chart(w, h)
                                        .transformed(AffineTransform::scale(-1, 1))
                                        .transformed(AffineTransform::translation(w, 0)))
                    .cropped({0, 0, double(w), double(h)});
            },
            1},
        {"a small layer over bytes",
            [](int w, int h) {
                const Image dot = bgraImage(7, 5, [](int x, int) {
                    return Rgba8 {200, 0, std::uint8_t(x * 30), 200};
                });
                return dot.transformed(AffineTransform::translation(9, 4)).compositedOver(chart(w, h));
            },
            1},
        {"a blend of two pictures",
            [](int w, int h) {
                return filtered("CIMultiplyBlendMode",
                    {{"inputImage", look(chart(w, h))},
                        {"inputBackgroundImage",
                            chart(w, h)
                                .transformed(AffineTransform::scale(1, -1))
                                .transformed(AffineTransform::translation(0, h))}});
            },
            1},
        {"a dissolve of two looks",
            [](int w, int h) {
                const Image other = bgraImage(w, h, [](int x, int y) {
                    return Rgba8 {std::uint8_t(255 - x * 5 % 256), std::uint8_t(y * 17 % 256), 120, 255};
                });
                return filtered("CIDissolveTransition",
                    {{"inputImage", look(chart(w, h))}, {"inputTargetImage", look(other)},
                        {"inputTime", 0.3}});
            },
            1},
        {"a dissolve of a look and a resampled picture",
            [](int w, int h) {
                const Image other = chart(w, h)
                                        .transformed(AffineTransform::scale(-1, 1))
                                        .transformed(AffineTransform::translation(w, 0));
                return filtered("CIDissolveTransition",
                    {{"inputImage", look(chart(w, h))}, {"inputTargetImage", other}, {"inputTime", 0.5}});
            },
            1},
        {"a dissolve from a translucent look over the background",
            [](int w, int h) {
                const Image half = filtered("CIColorMatrix",
                    {{"inputImage", chart(w, h)}, {"inputAVector", ImageVector(0, 0, 0, 0.5)}});
                return overColour(
                    filtered("CIDissolveTransition",
                        {{"inputImage", look(half)}, {"inputTargetImage", chart(w, h)}, {"inputTime", 0.6}}),
                    w, h, {0.3, 0.6, 0.1, 1});
            },
            1},
        {"nothing", [](int, int) { return Image(); }, 0},
    };
    for (const auto& [w, h] : {std::pair {64, 36}, std::pair {67, 35}})
        for (const YuvMatrix m : {YuvMatrix::bt709, YuvMatrix::bt601})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w) + "x" + std::to_string(h)
                    + (m == YuvMatrix::bt709 ? " bt709" : " bt601"));
                const Image picture = c.picture(w, h);
                EXPECT_LE(
                    worstSample(straight(picture, w, h, m), throughBgra(picture, w, h, m)), c.tolerance);
            }
}

// A whole frame's worth of rows: the bands of chroma rows meet without a seam.
TEST(Yuv420Render, BandsOfAFrameMeetWithoutASeam)
{
    constexpr int kW = 320, kH = 540;
    const Image picture = overColour(
        look(chart(kW - 64, kH).transformed(AffineTransform::translation(32, 0))), kW, kH, {0, 0, 0, 1});
    EXPECT_LE(worstSample(straight(picture, kW, kH, YuvMatrix::bt709),
                  throughBgra(picture, kW, kH, YuvMatrix::bt709)),
        1);
}

namespace {

// A decoded frame: 4:2:0 samples, and the bytes the conversion to BGRA would make of them (here the
// image layer's own reading, rounded), made only when something first reads them.
struct DecodedFrame {
    int width, height;
    std::vector<std::uint8_t> y, u, v;
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
    // The bytes are made once, as a decoder's are: several render threads may ask at once.
    std::shared_ptr<std::once_flag> once = std::make_shared<std::once_flag>();

    DecodedFrame(int w, int h)
        : width(w)
        , height(h)
        , y(std::size_t(w) * std::size_t(h))
        , u(std::size_t(w / 2) * std::size_t(h / 2))
        , v(u.size())
        , bytes(std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * std::size_t(h) * 4))
    {
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                y[std::size_t(r) * std::size_t(w) + std::size_t(x)]
                    = std::uint8_t(16 + (x * 3 + r * 5) % 220);
        for (int r = 0; r < h / 2; ++r)
            for (int x = 0; x < w / 2; ++x) {
                u[std::size_t(r) * std::size_t(w / 2) + std::size_t(x)] = std::uint8_t(40 + (x * 9) % 180);
                v[std::size_t(r) * std::size_t(w / 2) + std::size_t(x)] = std::uint8_t(200 - (r * 7) % 170);
            }
    }

    YuvSource samples() const
    {
        const std::uint8_t* d[3] = {y.data(), u.data(), v.data()};
        const int s[3] = {width, width / 2, width / 2};
        return yuvSource(d, s, width, height, YuvMatrix::bt709, false);
    }

    // The bytes: each pixel's reading rounded as floatsToBgra rounds it.
    void makeBytes() const
    {
        const std::size_t n = std::size_t(width);
        std::vector<float> r(n), g(n), b(n), a(n);
        for (int row = 0; row < height; ++row) {
            yuvToPlanesRow(samples(), 0, row, width, r.data(), g.data(), b.data(), a.data());
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p
                    = bytes->data() + (std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4;
                const float c[3] = {b[std::size_t(x)], g[std::size_t(x)], r[std::size_t(x)]};
                for (int k = 0; k < 3; ++k)
                    p[k] = std::uint8_t(int(c[k] * 255.0f + 0.5f));
                p[3] = 255;
            }
        }
    }

    // The frame as the compositor hands it on; with `samples`, carrying them.
    Image image(bool withSamples) const
    {
        return Image::fromDecodedFrame(
            bytes, bytes->data(), width, height, width * 4, true,
            [this] {
                std::call_once(*once, [this] {
                    ++*made;
                    makeBytes();
                });
            },
            withSamples ? std::optional<YuvSource>(samples()) : std::nullopt);
    }
};

} // namespace

TEST(Yuv420Render, ALookOverADecodedFrameReadsItsSamples)
{
    constexpr int kW = 66, kH = 38;
    for (const bool letterboxed : {false, true}) {
        SCOPED_TRACE(letterboxed ? "letterboxed" : "whole");
        const auto framed = [&](const Image& frame) {
            const Image placed = letterboxed ? frame.transformed(AffineTransform::translation(0, 0)) : frame;
            return overColour(look(placed), kW + (letterboxed ? 10 : 0), kH, {0.2, 0.2, 0.2, 1});
        };
        const int w = kW + (letterboxed ? 10 : 0);
        const DecodedFrame decoded(kW, kH);
        // From the samples: the bytes are never made.
        const Planes420 fromSamples = straight(framed(decoded.image(true)), w, kH, YuvMatrix::bt709);
        EXPECT_EQ(decoded.made->load(), 0);
        // From the bytes, made once whoever reads them.
        const Planes420 fromBytes = straight(framed(decoded.image(false)), w, kH, YuvMatrix::bt709);
        EXPECT_GE(decoded.made->load(), 1);
        // The samples' reading rounded to bytes moves a colour by half a step at most, which the
        // look may stretch a little.
        EXPECT_LE(worstSample(fromSamples, fromBytes), 2);
    }
}

// A look over a decoded frame fitted into a larger frame (a 720p clip in a 1080p edit, enlarged
// from its edges repeated and cut to its part, letterboxed or not), moved by a fraction of a pixel
// or reduced, reads its samples, resampled as the frame's bytes would be, and never makes the
// bytes.
TEST(Yuv420Render, ALookOverAFittedDecodedFrameReadsItsSamples)
{
    struct Fit {
        const char* name;
        int w, h; // the frame drawn
        double scale, dx, dy;
    };
    const Fit fits[] = {{"enlarged to fill", 60, 36, 1.5, 0, 0}, {"enlarged between bars", 76, 36, 1.5, 8, 0},
        {"moved by a fraction", 44, 28, 1.0, 0.25, 0.5}, {"reduced", 40, 24, 0.75, 2.5, 1}};
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.name);
        const DecodedFrame decoded(40, 24);
        const auto framed = [&](const Image& frame) {
            const AffineTransform t = AffineTransform::scale(f.scale, f.scale).translatedBy(f.dx, f.dy);
            const Image placed
                = frame.clampedToExtent().transformed(t).cropped({f.dx, f.dy, 40 * f.scale, 24 * f.scale});
            return overColour(look(placed), f.w, f.h, {0.2, 0.2, 0.2, 1});
        };
        const Planes420 fromSamples = straight(framed(decoded.image(true)), f.w, f.h, YuvMatrix::bt709);
        EXPECT_EQ(decoded.made->load(), 0);
        const Planes420 fromBytes = straight(framed(decoded.image(false)), f.w, f.h, YuvMatrix::bt709);
        EXPECT_GE(decoded.made->load(), 1);
        EXPECT_LE(worstSample(fromSamples, fromBytes), 2);
    }
}

// A dissolve from a look over a decoded frame fitted into the frame into one over another reads
// both frames' samples.
TEST(Yuv420Render, ADissolveOfLooksOverFittedDecodedFramesReadsTheirSamples)
{
    constexpr int kW = 60, kH = 36;
    const DecodedFrame first(40, 24), second(60, 36);
    const auto fitted = [](const Image& frame, double scale) {
        return frame.clampedToExtent()
            .transformed(AffineTransform::scale(scale, scale))
            .cropped({0, 0, kW, kH});
    };
    const auto drawn = [&](bool withSamples) {
        const Image mix = filtered("CIDissolveTransition",
            {{"inputImage", look(fitted(first.image(withSamples), 1.5))},
                {"inputTargetImage", look(second.image(withSamples))}, {"inputTime", 0.4}});
        return straight(overColour(mix, kW, kH, {0, 0, 0, 1}), kW, kH, YuvMatrix::bt709);
    };
    const Planes420 fromSamples = drawn(true);
    EXPECT_EQ(first.made->load() + second.made->load(), 0);
    EXPECT_LE(worstSample(fromSamples, drawn(false)), 2);
}

// A frame whose bytes are made when read: a picture that resamples it reads them, once.
TEST(Yuv420Render, ADecodedFramesBytesAreMadeOnceWhenRead)
{
    const DecodedFrame decoded(40, 24);
    const Image scaled = decoded.image(true).transformed(AffineTransform::scale(0.5, 0.5));
    const std::vector<Pixel> px = ImageRenderer().renderPixels(scaled, {0, 0, 20, 12});
    EXPECT_EQ(decoded.made->load(), 1);
    EXPECT_GT(px[0].a, 0.99f);
}

} // namespace tx::test
