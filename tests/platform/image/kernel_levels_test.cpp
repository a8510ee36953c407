// The image layer's hot kernels at every level this run takes (see kernel_levels.h): each
// hand-written vector half beside its plain form on the same random inputs, of lengths that leave
// every remainder, its output between guard bytes. A kernel a half runs inside a node is run
// through a render whose tiles are computed between guards (renderedRun); the whole filters at
// the end are rendered to bytes at every width.
#include "kernel_levels.h"

#include "platform/image/bgra_node.h"
#include "platform/image/box_pass.h"
#include "platform/image/bright_parts.h"
#include "platform/image/colour_chain.h"
#include "platform/image/filter.h"
#include "platform/image/filter_params.h"
#include "platform/image/frost_glass.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/placement_sampler.h"
#include "platform/image/random_noise.h"
#include "platform/image/warp_sampler.h"
#include "platform/image/whole_discs.h"
#include "platform/image/zoom_blur_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tx::test::levels {
namespace {

// Normalised taps of a symmetric kernel of radius r, centre first.
std::vector<float> randomTaps(std::mt19937& rng, int r)
{
    std::vector<float> w = randomFloats(rng, std::size_t(r + 1), 0.05f, 1.0f);
    float total = w[0];
    for (int k = 1; k <= r; ++k)
        total += 2 * w[std::size_t(k)];
    for (auto& t : w)
        t /= total;
    return w;
}

const BgraNode& bgraNodeOf(const Image& picture)
{
    return dynamic_cast<const BgraNode&>(*picture.node());
}

// A look of three colour stages that a render runs as one colour chain: the tone curve through
// points evenly apart (its segment found by one multiply-add), through points unevenly apart (by
// comparisons), and colour controls.
Image toneLook(const Image& in)
{
    const auto points = [](const double(&x)[5], const double(&y)[5]) {
        FilterParams p;
        for (int i = 0; i < 5; ++i)
            p.set("inputPoint" + std::to_string(i), ImageVector(x[i], y[i]));
        return p;
    };
    const Image even
        = in.applyingFilter("CIToneCurve", points({0, 0.25, 0.5, 0.75, 1}, {0.05, 0.2, 0.55, 0.8, 0.95}));
    const Image uneven
        = even.applyingFilter("CIToneCurve", points({0.02, 0.1, 0.45, 0.7, 0.97}, {0, 0.15, 0.5, 0.85, 1}));
    return uneven.applyingFilter("CIColorControls", {{"inputSaturation", 1.3}, {"inputContrast", 1.1}});
}

// The colour chain of toneLook over a picture, drawn into bytes a row at a time.
ColourChainToBytes toneChain()
{
    std::mt19937 rng(5);
    const std::optional<ColourChainToBytes> chain
        = colourChainToBytes(*toneLook(randomPicture(rng, 4, 4, false).image).node());
    EXPECT_TRUE(chain.has_value()) << "the tone look is no colour chain";
    return chain.value_or(ColourChainToBytes {});
}

// Positions for a warp's samples over a window: most inside it, some on pixel centres (a tap read
// whole), some beyond its edges and one that is not a number.
void warpPositions(
    std::mt19937& rng, const PixelRect& window, int n, std::vector<double>& sx, std::vector<double>& sy)
{
    std::uniform_real_distribution<double> x(window.x - 2.5, window.maxX() + 2.5),
        y(window.y - 2.5, window.maxY() + 2.5);
    std::uniform_int_distribution<int> kind(0, 5), col(window.x, window.maxX() - 1),
        row(window.y, window.maxY() - 1);
    sx.resize(std::size_t(n));
    sy.resize(std::size_t(n));
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        switch (kind(rng)) {
        case 0:
            sx[i] = col(rng) + 0.5;
            sy[i] = row(rng) + 0.5;
            break;
        case 1:
            sx[i] = x(rng);
            sy[i] = i == 7 ? std::numeric_limits<double>::quiet_NaN() : y(rng);
            break;
        default:
            sx[i] = std::clamp(x(rng), window.x + 0.6, window.maxX() - 0.6);
            sy[i] = std::clamp(y(rng), window.y + 0.6, window.maxY() - 0.6);
        }
    }
}

// n samples in runs of at most kWarpRun, as a warp's rows take them.
template <class Run> void inWarpRuns(int n, const Run& run)
{
    for (int i = 0; i < n; i += kWarpRun)
        run(i, std::min(kWarpRun, n - i));
}

// The placing pass's output: `rows` rows of n pixels from guarded row `first` on.
TileView placedRows(Guarded& o, int first, int n, int rows)
{
    return {o.as<float>(first), int(o.stride() / 4), {0, 0, n, rows}};
}

const std::vector<KernelCase>& rowKernels()
{
    static const std::vector<KernelCase> kernels = {
        {"bgraToFloats", "bgraToFloatsV3",
            [](std::mt19937& rng, int n) {
                auto in = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(n) * 4));
                return KernelRun {Unit::Floats, 0, 1, std::size_t(n) * 16,
                    [in, n](Guarded& o) { bgraToFloats(in->data(), o.as<float>(0), n); }};
            }},
        {"bgraToPlanes", "bgraToPlanesV3",
            [](std::mt19937& rng, int n) {
                auto in = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(n) * 4));
                return KernelRun {Unit::Floats, 0, 4, std::size_t(n) * 4, [in, n](Guarded& o) {
                                      bgraToPlanes(in->data(), o.as<float>(0), o.as<float>(1), o.as<float>(2),
                                          o.as<float>(3), n);
                                  }};
            }},
        {"floatsToBgra", "floatsToBgraV3",
            [](std::mt19937& rng, int n) {
                // Beyond 0 … 1, colour above alpha, and a NaN now and then.
                auto in = std::make_shared<std::vector<float>>(
                    randomFloats(rng, std::size_t(n) * 4, -0.2f, 1.2f));
                for (std::size_t i = 5; i < in->size(); i += 23)
                    (*in)[i] = std::numeric_limits<float>::quiet_NaN();
                return KernelRun {Unit::Bytes, 0, 1, std::size_t(n) * 4,
                    [in, n](Guarded& o) { floatsToBgra(in->data(), o.row(0), n); }};
            }},
        {"symmetricTaps", "onX86_64V3",
            [](std::mt19937& rng, int n) {
                const int r = 1 + n % 6;
                auto w = std::make_shared<std::vector<float>>(randomTaps(rng, r));
                auto src = std::make_shared<std::vector<float>>(
                    randomFloats(rng, std::size_t(n) * std::size_t(2 * r + 1), 0, 1));
                return KernelRun {
                    Unit::Floats, kFusedSums, 1, std::size_t(n) * 4, [w, src, r, n](Guarded& o) {
                        std::vector<const float*> rows;
                        for (int j = 0; j <= 2 * r; ++j)
                            rows.push_back(src->data() + std::ptrdiff_t(j) * n);
                        symmetricTaps(rows.data(), *w, o.as<float>(0), n);
                    }};
            }},
        {"symmetricTapsPair", "onX86_64V3",
            [](std::mt19937& rng, int n) {
                const int r = 1 + n % 5;
                auto w = std::make_shared<std::vector<float>>(randomTaps(rng, r));
                auto src = std::make_shared<std::vector<float>>(
                    randomFloats(rng, std::size_t(n) * std::size_t(2 * r + 2), 0, 1));
                return KernelRun {
                    Unit::Floats, kFusedSums, 2, std::size_t(n) * 4, [w, src, r, n](Guarded& o) {
                        std::vector<const float*> rows;
                        for (int j = 0; j <= 2 * r + 1; ++j)
                            rows.push_back(src->data() + std::ptrdiff_t(j) * n);
                        symmetricTapsPair(rows.data(), *w, o.as<float>(0), o.as<float>(1), n);
                    }};
            }},
        {"bytePrefixOfRow", "",
            [](std::mt19937& rng, int n) {
                // Bytes over 255, and for some lengths one value that is none (the answer false).
                auto in = std::make_shared<std::vector<float>>(std::size_t(n) * 4);
                const std::vector<std::uint8_t> bytes = randomBytes(rng, in->size());
                for (std::size_t i = 0; i < in->size(); ++i)
                    (*in)[i] = float(bytes[i]) / 255.0f;
                if (n % 3 == 0)
                    (*in)[in->size() / 2] = 0.3f;
                return KernelRun {Unit::Words, 0, 2, std::size_t(n + 1) * 8, [in, n](Guarded& o) {
                                      const bool whole
                                          = bytePrefixOfRow(in->data(), o.as<std::uint16_t>(0), n);
                                      std::memset(o.row(1), whole ? 1 : 0, std::size_t(n + 1) * 8);
                                  }};
            }},
        {"wholeDiscSums", "",
            [](std::mt19937& rng, int n) {
                // A tile of bytes over 255 of n pixels a row, two discs of reach 5.
                constexpr int kReach = 5, kRows = 3;
                const int w = n + 2 * kReach, h = kRows + 2 * kReach;
                auto in = std::make_shared<std::vector<float>>(std::size_t(w) * std::size_t(h) * 4);
                const std::vector<std::uint8_t> bytes = randomBytes(rng, in->size());
                for (std::size_t i = 0; i < in->size(); ++i)
                    (*in)[i] = float(bytes[i]) / 255.0f;
                // The rows, then one row that says whether the sums were made.
                return KernelRun {
                    Unit::Floats, kFusedSums, kRows + 1, std::size_t(n) * 16, [in, w, h, n](Guarded& o) {
                        const TileView t {in->data(), w * 4, {-kReach, -kReach, w, h}};
                        const bool made = wholeDiscSums(t, {0, 0, n, kRows}, {5.0, 4.5}, {1.8f, -0.8f},
                            kReach, o.as<float>(0), std::ptrdiff_t(o.stride() / 4));
                        std::memset(o.row(kRows), made ? 0 : 0x7f, std::size_t(n) * 16);
                    }};
            }},
        {"boxPass", "boxRowPairs",
            [](std::mt19937& rng, int n) {
                // The box blur's tile: the output grown by the radius and one column more.
                constexpr int kRows = 3, kR = 4;
                const int w = n + 2 * kR + 2, h = kRows + 2 * kR;
                auto in = std::make_shared<std::vector<float>>(
                    randomFloats(rng, std::size_t(w) * std::size_t(h) * 4, 0, 1));
                return KernelRun {
                    Unit::Floats, 1e-5, kRows, std::size_t(n) * 16, [in, w, h, n](Guarded& o) {
                        const TileView t {in->data(), w * 4, {-kR - 1, -kR, w, h}};
                        const TileView out {o.as<float>(0), int(o.stride() / 4), {0, 0, n, kRows}};
                        boxPass(t, out, kR - 0.5, kR - 0.5);
                    }};
            }},
        // A look's colour chain drawn straight into bytes from working values (NaN among them):
        // into planes, the tone curves' blocks, and the planes into bytes. The tone curve's halves
        // fuse their multiply-adds: a byte may round the other way.
        {"colour chain from values", "splitIntoPlanesV3 loadPlanes8V3 toneCurveV3 toneEightV3 planesToBgraV3",
            [](std::mt19937& rng, int n) {
                auto in = std::make_shared<std::vector<float>>(randomPixels(rng, std::size_t(n)));
                for (std::size_t i = 9; i < in->size(); i += 29)
                    (*in)[i] = std::numeric_limits<float>::quiet_NaN();
                return KernelRun {Unit::Bytes, 1, 2, std::size_t(n) * 4, [in, n](Guarded& o) {
                                      const bool ones = toneChain().fromValues(in->data(), o.row(0), n, 3, 7);
                                      std::memset(o.row(1), ones ? 1 : 0, std::size_t(n) * 4);
                                  }};
            }},
        {"colour chain from bytes", "bgraToPlanesV3 toneCurveV3 toneEightV3 planesToBgraV3",
            [](std::mt19937& rng, int n) {
                const RandomPicture p = randomPicture(rng, n, 1, n % 2 == 0);
                return KernelRun {Unit::Bytes, 1, 2, std::size_t(n) * 4, [p, n](Guarded& o) {
                                      const bool ones
                                          = toneChain().fromBytes(p.bytes->data(), o.row(0), n, 0, 0);
                                      std::memset(o.row(1), ones ? 1 : 0, std::size_t(n) * 4);
                                  }};
            }},
        // A warp's bilinear samples from a window of working values: as they are (row 0) and with
        // the window's edges repeated within a reach (row 1). Opaque taps give exactly opaque.
        {"warp samples", "sampleRunV3 planTapsV3 blendTapsV3 opaqueTapsV3 wholeTapV3",
            [](std::mt19937& rng, int n) {
                const PixelRect window {-3, 2, 13, 9};
                auto px = std::make_shared<std::vector<float>>(randomPixels(rng, std::size_t(window.area())));
                std::vector<double> sx, sy;
                warpPositions(rng, window, n, sx, sy);
                auto at = std::make_shared<std::vector<double>>(sx);
                at->insert(at->end(), sy.begin(), sy.end());
                return KernelRun {
                    Unit::Floats, kFusedSums, 2, std::size_t(n) * 16, [px, at, window, n](Guarded& o) {
                        const TileView in {px->data(), window.width * 4, window};
                        const double* sx = at->data();
                        const double* sy = at->data() + n;
                        for (const bool edges : {false, true}) {
                            const PixelRect reach = edges ? window.outset(2, 1) : window;
                            float* out = o.as<float>(edges ? 1 : 0);
                            inWarpRuns(n, [&](int i, int m) {
#if defined(__x86_64__)
                                if (hasX86_64V3())
                                    return sampleRunV3(in, reach, edges, sx + i, sy + i, out + 4 * i, m);
#endif
                                sampleRun(in, reach, edges, sx + i, sy + i, out + 4 * i, m);
                            });
                        }
                    }};
            }},
        // The same straight from a picture's bytes (its working values when the processor has no
        // AVX2, as a warp reads them then): one with translucent pixels, one known to be opaque with
        // its edges repeated.
        {"warp samples from bytes", "sampleBytesRunV3 bytePairV3 planTapsV3 blendTapsV3 opaqueTapsV3",
            [](std::mt19937& rng, int n) {
                const RandomPicture translucent = randomPicture(rng, 14, 10, false);
                const RandomPicture opaque = randomPicture(rng, 14, 10, true);
                const PixelRect window {1, 1, 12, 8};
                std::vector<double> sx, sy;
                warpPositions(rng, window, n, sx, sy);
                auto at = std::make_shared<std::vector<double>>(sx);
                at->insert(at->end(), sy.begin(), sy.end());
                return KernelRun {Unit::Floats, kFusedSums, 2, std::size_t(n) * 16,
                    [translucent, opaque, at, window, n](Guarded& o) {
                        const double* sx = at->data();
                        const double* sy = at->data() + n;
                        for (const bool edges : {false, true}) {
                            const BgraNode& picture = bgraNodeOf((edges ? opaque : translucent).image);
                            const PixelRect reach = edges ? window.outset(2, 2) : window;
                            float* out = o.as<float>(edges ? 1 : 0);
                            std::vector<float> values(std::size_t(window.area()) * 4);
                            for (int y = window.y; y < window.maxY(); ++y)
                                picture.readRow(window.x, y, window.width,
                                    values.data()
                                        + std::size_t(y - window.y) * std::size_t(window.width) * 4);
                            const TileView in {values.data(), window.width * 4, window};
                            inWarpRuns(n, [&](int i, int m) {
#if defined(__x86_64__)
                                if (hasX86_64V3())
                                    return sampleBytesRunV3(
                                        picture, window, reach, edges, sx + i, sy + i, out + 4 * i, m);
#endif
                                sampleRun(in, reach, edges, sx + i, sy + i, out + 4 * i, m);
                            });
                        }
                    }};
            }},
        // A zoom blur's source row scaled across: each pixel a mix of a pixel and the next.
        {"zoom blur across", "acrossV3",
            [](std::mt19937& rng, int n) {
                const int span = n + 4;
                auto row = std::make_shared<std::vector<float>>(randomPixels(rng, std::size_t(span)));
                auto a = std::make_shared<std::vector<std::ptrdiff_t>>(std::size_t(n));
                auto t = std::make_shared<std::vector<float>>(randomFloats(rng, std::size_t(n), 0, 1));
                std::uniform_int_distribution<int> step(0, 1);
                int at = 0;
                for (auto& off : *a) {
                    off = std::ptrdiff_t(at) * 4;
                    at = std::min(at + step(rng), span - 2);
                }
                return KernelRun {
                    Unit::Floats, kFusedSums, 1, std::size_t(n) * 16, [row, a, t, n](Guarded& o) {
#if defined(__x86_64__)
                        if (hasX86_64V3())
                            return zoomrows::acrossV3(row->data(), a->data(), t->data(), o.as<float>(0), n);
#endif
                        zoomrows::acrossBody(row->data(), a->data(), t->data(), o.as<float>(0), n);
                    }};
            }},
        // A picture's bytes placed: reduced (many taps each way), enlarged and clamped (two), and
        // turned a quarter (8 × 8 blocks of pixels turned, eight rows of output).
        {"placed bytes", "mixPlacedRowsV3 mixPlacedColumnsV3 turnPixelsV3",
            [](std::mt19937& rng, int n) {
                const RandomPicture wide = randomPicture(rng, 3 * n + 8, 9, false);
                const RandomPicture tall = randomPicture(rng, 14, n + 4, false);
                return KernelRun {
                    Unit::Floats, kFusedSums, 12, std::size_t(n) * 16, [wide, tall, n](Guarded& o) {
                        const BgraNode& w = bgraNodeOf(wide.image);
                        placeBytes(w, false, {2.7, 0, 0, 2.5, 0.3, 0.2}, placedRows(o, 0, n, 2));
                        placeBytes(w, true, {0.4, 0, 0, 0.45, 1.1, 0.7}, placedRows(o, 2, n, 2));
                        placeBytes(bgraNodeOf(tall.image), false, {0, 0.93, 1.3, 0, 0.4, 0.6},
                            placedRows(o, 4, n, 8));
                    }};
            }},
        {"placed values", "mixPlacedColumnsV3",
            [](std::mt19937& rng, int n) {
                const PixelRect window {0, 0, 3 * n + 8, 9};
                auto px = std::make_shared<std::vector<float>>(randomPixels(rng, std::size_t(window.area())));
                return KernelRun {
                    Unit::Floats, kFusedSums, 4, std::size_t(n) * 16, [px, window, n](Guarded& o) {
                        const TileView in {px->data(), window.width * 4, window};
                        placeFloats(in, {2.7, 0, 0, 2.5, 0.3, 0.2}, placedRows(o, 0, n, 2));
                        placeFloats(in, {0.4, 0, 0, 0.45, 1.1, 0.7}, placedRows(o, 2, n, 2));
                    }};
            }},
        // An opaque picture rendered as it is: its rows' bytes copied.
        {"copied picture rows", "copyBytesV3",
            [](std::mt19937& rng, int n) {
                const RandomPicture p = randomPicture(rng, n, 3, true);
                return KernelRun {
                    Unit::Bytes, 0, 3, std::size_t(n) * 4, [p, n](Guarded& o) {
                        ImageRenderer().render(p.image, {0, 0, n, 3}, o.row(0), int(o.stride()));
                    }};
            }},
    };
    return kernels;
}

TEST(KernelLevels, RowKernelsMatchThePlainLoopWithinTheirRows)
{
    std::mt19937 rng(20261217);
    for (const KernelCase& c : rowKernels())
        for (const int n : kLengths)
            checkAtEveryLevel(c, rng, n);
}

// Kernels a half runs inside a node, rendered three rows high and n pixels wide, each tile computed
// between guards.
const std::vector<KernelCase>& nodeKernels()
{
    static const std::vector<KernelCase> kernels = [] {
        std::vector<KernelCase> k;
        // Every blend mode, built without fused multiply-adds: the same values at every level.
        for (const char* blend : {"CIMultiplyBlendMode", "CIScreenBlendMode", "CIOverlayBlendMode",
                 "CISoftLightBlendMode", "CIHardLightBlendMode", "CIColorDodgeBlendMode",
                 "CIColorBurnBlendMode", "CIDarkenBlendMode", "CILightenBlendMode", "CIDifferenceBlendMode",
                 "CIExclusionBlendMode", "CISubtractBlendMode", "CIDivideBlendMode", "CILinearDodgeBlendMode",
                 "CILinearBurnBlendMode", "CIVividLightBlendMode", "CIPinLightBlendMode", "CIHueBlendMode",
                 "CISaturationBlendMode", "CIColorBlendMode", "CILuminosityBlendMode"})
            k.push_back({blend, "blendRunV3", [blend](std::mt19937& rng, int n) {
                             const Image s = randomPicture(rng, n, 3, false).image;
                             const Image d = randomPicture(rng, n, 3, n % 2 == 0).image;
                             return renderedRun(
                                 Filter::apply(blend, {{"inputImage", s}, {"inputBackgroundImage", d}}),
                                 {0, 0, n, 3}, 0);
                         }});
        k.push_back(
            {"bright parts of an opaque picture", "brightOpaqueBytesV3", [](std::mt19937& rng, int n) {
                 return renderedRun(
                     brightParts(randomPicture(rng, n, 3, true).image, 0.3, 1.2, 0.9, 1.5), {0, 0, n, 3}, 0);
             }});
        // The noise generators, from a column left of the origin: the grey one's luma sums are
        // fused.
        k.push_back({"random noise", "randomRowV3", [](std::mt19937&, int n) {
                         return renderedRun(Filter::apply("CIRandomGenerator", {}), {-5, 2, n, 3}, 0);
                     }});
        k.push_back({"grey noise", "greyRandomRowV3", [](std::mt19937&, int n) {
                         return renderedRun(greyRandomImage(0.7f), {-5, 2, n, 3}, kFusedSums);
                     }});
        // A look over working values (noise), into working values.
        k.push_back({"colour chain into values",
            "splitIntoPlanesV3 loadPlanes8V3 toneCurveV3 toneEightV3 joinFromPlanesV3 "
            "storePlanes8V3",
            [](std::mt19937&, int n) {
                const Image noise
                    = Filter::apply("CIRandomGenerator", {}).cropped(ImageRect {0, 0, double(n), 3});
                return renderedRun(toneLook(noise), {0, 0, n, 3}, 1e-5);
            }});
        return k;
    }();
    return kernels;
}

TEST(KernelLevels, KernelsInsideNodesMatchThePlainLoop)
{
    std::mt19937 rng(77);
    for (const KernelCase& c : nodeKernels())
        for (const int n : kLengths)
            checkAtEveryLevel(c, rng, n);
}

// A layer over a picture: where every pixel of a tile of the layer is opaque, the picture beneath
// is not read. Each row is rendered on its own, with one translucent pixel at a place of its own
// (or none), so that a half that misses it shows the picture beneath wrongly.
TEST(KernelLevels, OpaqueLayersAreFoundAsThePlainLoopFindsThem)
{
    std::mt19937 rng(4242);
    const KernelCase c {"layer over a picture", "opaqueRunV3", [](std::mt19937& rng, int n) {
                            constexpr int kRows = 6;
                            RandomPicture layer = randomPicture(rng, n, kRows, true);
                            std::uniform_int_distribution<int> at(0, n + 1);
                            for (int k = 0; k < kRows; ++k)
                                if (const int x = at(rng); x < n) {
                                    std::uint8_t* px = layer.bytes->data()
                                        + (std::size_t(k) * std::size_t(n) + std::size_t(x)) * 4;
                                    for (int c = 0; c < 3; ++c)
                                        px[c] = std::uint8_t(px[c] * 90 / 255);
                                    px[3] = 90;
                                }
                            const std::shared_ptr<const void> owner(layer.bytes, layer.bytes->data());
                            // Not said to be opaque: the composite looks.
                            const Image top
                                = Image::fromBgra(owner, layer.bytes->data(), n, kRows, n * 4, false);
                            const Image over = top.compositedOver(randomPicture(rng, n, kRows, true).image);
                            // The composite's AVX2 build fuses its multiply-adds.
                            auto inner = std::make_shared<std::string>();
                            return KernelRun {Unit::Floats, kFusedSums, kRows, std::size_t(n) * 16,
                                [over, n, inner](Guarded& o) {
                                    for (int k = 0; k < kRows; ++k) {
                                        const KernelRun row = renderedRun(over, {0, k, n, 1}, kFusedSums);
                                        Guarded one(1, std::size_t(n) * 16, o.fill());
                                        row.run(one);
                                        if (!row.inner->empty())
                                            *inner = *row.inner;
                                        std::memcpy(o.row(kRows - 1 - k), one.row(0), std::size_t(n) * 16);
                                    }
                                },
                                inner};
                        }};
    for (const int n : kLengths)
        checkAtEveryLevel(c, rng, n);
}

// Whole filters rendered to bytes at every width, rows between guards: their kernels at every level,
// to within a step of the bytes (values a few units of the last place apart may round either way).
TEST(KernelLevels, FiltersMatchThePlainLoopsWithinOneStep)
{
    struct Filtered {
        const char* name;
        const char* halves;
        std::function<Image(const Image& frame, const Image& picture, const Image& noise, ImageVector centre)>
            make;
    };
    const auto f
        = [](const char* name, FilterParams inputs) { return Filter::apply(name, std::move(inputs)); };
    const Filtered filters[] = {
        {"bokeh over a decoded frame", "bgraPrefixV3",
            [&](const Image& frame, const Image&, const Image&, ImageVector) {
                return f("CIBokehBlur",
                    {{"inputImage", frame.clampedToExtent()}, {"inputRadius", 9.0}, {"inputSoftness", 1.0}});
            }},
        {"bokeh unsoftened", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f(
                    "CIBokehBlur", {{"inputImage", picture}, {"inputRadius", 7.0}, {"inputSoftness", 0.0}});
            }},
        {"bokeh softened", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f(
                    "CIBokehBlur", {{"inputImage", picture}, {"inputRadius", 7.0}, {"inputSoftness", 1.5}});
            }},
        {"disc blur", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f("CIDiscBlur", {{"inputImage", picture}, {"inputRadius", 6.0}});
            }},
        {"box blur", "boxRowPairs",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f("CIBoxBlur", {{"inputImage", picture}, {"inputRadius", 5.0}});
            }},
        {"gaussian blur", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f("CIGaussianBlur", {{"inputImage", picture}, {"inputRadius", 2.5}});
            }},
        // The zoom blur's passes, each row made straight from its two source rows.
        {"zoom blur", "passRowV3 passRowsV3 passRowsOfV3",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f(
                    "CIZoomBlur", {{"inputImage", picture}, {"inputCenter", centre}, {"inputAmount", 12.0}});
            }},
        {"displacement", "sampleBytesRunV3 randomRowV3",
            [&](const Image&, const Image& picture, const Image& noise, ImageVector) {
                return f("CIDisplacementDistortion",
                    {{"inputImage", picture}, {"inputDisplacementImage", noise}, {"inputScale", 9.0}});
            }},
        {"frosted glass", "",
            [&](const Image&, const Image& picture, const Image& noise, ImageVector) {
                return frostedDisplacement(picture, noise, 2.0, 12.0);
            }},
        // The halftone screens' rows: the pixels into planes and back.
        {"dot screen", "splitRunV3 joinRunV3 onX86_64V4",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f(
                    "CIDotScreen", {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 7.0}});
            }},
        {"line screen", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f(
                    "CILineScreen", {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 5.0}});
            }},
        {"hatched screen", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CIHatchedScreen",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 6.0}});
            }},
        {"circular screen", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CICircularScreen",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 6.0}});
            }},
        {"CMYK halftone", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CICMYKHalftone",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 6.0}});
            }},
        {"kaleidoscope", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CIKaleidoscope", {{"inputImage", picture}, {"inputCenter", centre}});
            }},
        {"twirl", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CITwirlDistortion",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 40.0}});
            }},
        {"pinch", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CIPinchDistortion",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 45.0}});
            }},
        {"vortex", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CIVortexDistortion",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 45.0}});
            }},
        {"bump", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CIBumpDistortion",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 45.0}});
            }},
        {"torus lens", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CITorusLensDistortion", {{"inputImage", picture}, {"inputCenter", centre}});
            }},
        {"droste", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f("CIDroste", {{"inputImage", picture}});
            }},
        {"colour controls", "joinFromPlanesV3",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f("CIColorControls",
                    {{"inputImage", picture}, {"inputSaturation", 1.4}, {"inputContrast", 1.2}});
            }},
        {"vibrance", "vibranceV3",
            [&](const Image&, const Image& picture, const Image&, ImageVector) {
                return f("CIVibrance", {{"inputImage", picture}, {"inputAmount", 0.6}});
            }},
        {"vignette", "",
            [&](const Image&, const Image& picture, const Image&, ImageVector centre) {
                return f("CIVignetteEffect",
                    {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 50.0}});
            }},
    };
    constexpr int kH = 29;
    std::mt19937 rng(917);
    for (const int w : kLengths) {
        // Random bytes with hard highlights, so that a disc's or a ring's sums vary.
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(w) * kH * 4));
        for (std::size_t i = 3; i < bytes->size(); i += 4)
            (*bytes)[i] = 255;
        for (std::size_t i = 0; i < bytes->size(); i += 4 * 37)
            std::memset(bytes->data() + i, 255, 4);
        const std::shared_ptr<const void> owner(bytes, bytes->data());
        const Image frame = Image::fromBgra(owner, bytes->data(), w, kH, w * 4, true);
        const Image picture = Image::fromBgra(owner, bytes->data(), w, kH, w * 4, false);
        const Image noise
            = Filter::apply("CIRandomGenerator", {}).cropped(picture.extent().insetBy(-20, -20));
        const ImageVector centre(w * 0.4, kH * 0.6);
        for (const Filtered& c : filters) {
            const Image out = c.make(frame, picture, noise, centre);
            const PixelRect rect {-3, -2, w + 6, kH + 4};
            checkAtEveryLevel({c.name, c.halves,
                                  [&](std::mt19937&, int) {
                                      return KernelRun {Unit::Bytes, 1, rect.height,
                                          std::size_t(rect.width) * 4, [&](Guarded& o) {
                                              ImageRenderer().render(out, rect, o.row(0), int(o.stride()));
                                          }};
                                  }},
                rng, w);
        }
    }
}

} // namespace
} // namespace tx::test::levels
