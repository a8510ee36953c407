// The hot kernels at every level this run takes (plain, v3, v4; see cpu_pick.h), in one process on
// the same random inputs: each kernel writes into rows (or planes) that lie between guard bytes, and
// each level's output is held against the plain loop's within the kernel's stated tolerance. A
// failure names the kernel, the level and the length: a changed guard byte is a write past a row, a
// difference beyond the tolerance a half whose arithmetic is not the plain loop's.
#include "image_test_support.h"

#include "platform/image/box_pass.h"
#include "platform/image/cpu_pick.h"
#include "platform/image/filter.h"
#include "platform/image/filter_params.h"
#include "platform/image/frost_glass.h"
#include "platform/image/gaussian_region.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/whole_discs.h"
#include "support/scoped_switch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tx::test {
namespace {

// The levels this run takes, lowest first: the plain loops, then each level up to the run's own
// (the processor's, or lower where TX_CPU_LEVEL caps it).
std::vector<CpuLevel> levelsOfThisRun()
{
    std::vector<CpuLevel> levels {CpuLevel::Plain};
    for (const CpuLevel l : {CpuLevel::V3, CpuLevel::V4})
        if (l <= cpuLevel())
            levels.push_back(l);
    return levels;
}

// Every pick takes `level` while the switch lives.
test::ScopedSwitch levelHeld(CpuLevel level)
{
    return test::ScopedSwitch(
        [level] { holdCpuLevelForTest(level); }, [] { holdCpuLevelForTest(std::nullopt); });
}

// A kernel's output memory: `count` rows (or planes) of `bytes` bytes, 64-byte aligned, with a
// guard of kGuard bytes before the first, between each two and after the last. The guards hold a
// pattern no kernel writes by chance; the rows start filled with `fill`, different at each level,
// so that a value a level leaves unwritten shows as a difference too.
class Guarded {
public:
    static constexpr std::size_t kGuard = 64;

    Guarded(int count, std::size_t bytes, std::uint8_t fill)
        : count_(count)
        , bytes_(bytes)
        , stride_((bytes + kGuard + 63) / 64 * 64)
        , mem_(kGuard + std::size_t(count) * stride_ + 64)
    {
        base_ = mem_.data() + (64 - reinterpret_cast<std::uintptr_t>(mem_.data()) % 64) % 64;
        for (std::size_t i = 0; i < kGuard + std::size_t(count) * stride_; ++i)
            base_[i] = guardByte(i);
        for (int k = 0; k < count; ++k)
            std::memset(row(k), fill, bytes_);
    }

    std::uint8_t* row(int k) { return base_ + kGuard + std::size_t(k) * stride_; }
    template <class T> T* as(int k) { return reinterpret_cast<T*>(row(k)); }
    // Rows apart, in bytes (a multiple of 64).
    std::size_t stride() const { return stride_; }

    // Where a guard byte changed, as "<n> bytes before row k" or "after"; empty when none did.
    std::string damage() const
    {
        const auto changed = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                if (base_[i] != guardByte(i))
                    return std::optional<std::size_t>(i);
            return std::optional<std::size_t>();
        };
        if (const auto i = changed(0, kGuard))
            return std::to_string(kGuard - *i) + " bytes before row 0";
        for (int k = 0; k < count_; ++k) {
            const std::size_t end = kGuard + std::size_t(k) * stride_ + bytes_;
            const std::size_t next = kGuard + std::size_t(k + 1) * stride_;
            if (const auto i = changed(end, next))
                return "byte " + std::to_string(*i - end) + " after row " + std::to_string(k);
        }
        return {};
    }

    // The rows' bytes, one after the other, the guards left out.
    std::vector<std::uint8_t> contents() const
    {
        std::vector<std::uint8_t> out;
        for (int k = 0; k < count_; ++k) {
            const std::uint8_t* r = base_ + kGuard + std::size_t(k) * stride_;
            out.insert(out.end(), r, r + bytes_);
        }
        return out;
    }

private:
    static std::uint8_t guardByte(std::size_t i) { return std::uint8_t(0x5a ^ (i * 73)); }

    int count_;
    std::size_t bytes_, stride_;
    std::vector<std::uint8_t> mem_;
    std::uint8_t* base_ = nullptr;
};

// What a kernel's output holds, for the comparison.
enum class Unit { Floats, Bytes, Words };

// One kernel with its inputs made: `run` writes its output rows into the memory it is given.
struct KernelRun {
    Unit unit;
    double tolerance; // the largest difference from the plain loop's value its arithmetic allows
    int rows;
    std::size_t rowBytes;
    std::function<void(Guarded&)> run;
};

// A kernel by name, made for a length (in pixels or values) from random inputs.
struct KernelCase {
    const char* name;
    std::function<KernelRun(std::mt19937&, int)> make;
};

// The largest difference between two outputs of one unit (NaN against NaN counts as none, NaN
// against a number as infinite), and the first value where it lies.
struct LevelDifference {
    double worst = 0;
    std::size_t at = 0;
};
LevelDifference levelDifference(
    Unit unit, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    LevelDifference d;
    const auto note = [&](double v, std::size_t i) {
        if (v > d.worst) {
            d.worst = v;
            d.at = i;
        }
    };
    switch (unit) {
    case Unit::Bytes:
        for (std::size_t i = 0; i < a.size(); ++i)
            note(std::abs(int(a[i]) - int(b[i])), i);
        break;
    case Unit::Words:
        for (std::size_t i = 0; i + 2 <= a.size(); i += 2) {
            std::uint16_t x, y;
            std::memcpy(&x, &a[i], 2);
            std::memcpy(&y, &b[i], 2);
            note(std::abs(int(x) - int(y)), i / 2);
        }
        break;
    case Unit::Floats:
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4) {
            float x, y;
            std::memcpy(&x, &a[i], 4);
            std::memcpy(&y, &b[i], 4);
            if (std::isnan(x) || std::isnan(y)) {
                note(std::isnan(x) && std::isnan(y) ? 0 : std::numeric_limits<double>::infinity(), i / 4);
                continue;
            }
            note(std::abs(double(x) - double(y)), i / 4);
        }
        break;
    }
    return d;
}

// Runs the kernel of `c` for length n at every level of this run on one set of inputs; every
// failure names the kernel, the level and n.
void checkAtEveryLevel(const KernelCase& c, std::mt19937& rng, int n)
{
    const KernelRun k = c.make(rng, n);
    std::vector<std::uint8_t> plain;
    for (const CpuLevel level : levelsOfThisRun()) {
        Guarded out(k.rows, k.rowBytes, std::uint8_t(0x3c + 0x45 * int(level)));
        {
            const auto held = levelHeld(level);
            k.run(out);
        }
        const std::string where = std::string(c.name) + " at " + std::string(cpuLevelName(level))
            + ", length " + std::to_string(n);
        if (const std::string damage = out.damage(); !damage.empty())
            ADD_FAILURE() << where << ": wrote past its output, " << damage;
        if (level == CpuLevel::Plain) {
            plain = out.contents();
            continue;
        }
        const LevelDifference d = levelDifference(k.unit, plain, out.contents());
        EXPECT_LE(d.worst, k.tolerance)
            << where << ": differs from the plain loop by " << d.worst << " at value " << d.at;
    }
}

std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t n)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = std::uint8_t(byte(rng));
    return v;
}

std::vector<float> randomFloats(std::mt19937& rng, std::size_t n, float lo, float hi)
{
    std::uniform_real_distribution<float> value(lo, hi);
    std::vector<float> v(n);
    for (auto& f : v)
        f = value(rng);
    return v;
}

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

// Products fused into sums in one build and rounded apart in another: a few steps of the last
// place of values about 1.
constexpr double kFusedSums = 1e-6;

const std::vector<KernelCase>& rowKernels()
{
    static const std::vector<KernelCase> kernels = {
        {"bgraToFloats",
            [](std::mt19937& rng, int n) {
                auto in = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(n) * 4));
                return KernelRun {Unit::Floats, 0, 1, std::size_t(n) * 16,
                    [in, n](Guarded& o) { bgraToFloats(in->data(), o.as<float>(0), n); }};
            }},
        {"bgraToPlanes",
            [](std::mt19937& rng, int n) {
                auto in = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(n) * 4));
                return KernelRun {Unit::Floats, 0, 4, std::size_t(n) * 4, [in, n](Guarded& o) {
                                      bgraToPlanes(in->data(), o.as<float>(0), o.as<float>(1), o.as<float>(2),
                                          o.as<float>(3), n);
                                  }};
            }},
        {"floatsToBgra",
            [](std::mt19937& rng, int n) {
                // Beyond 0 … 1, colour above alpha, and a NaN now and then.
                auto in = std::make_shared<std::vector<float>>(
                    randomFloats(rng, std::size_t(n) * 4, -0.2f, 1.2f));
                for (std::size_t i = 5; i < in->size(); i += 23)
                    (*in)[i] = std::numeric_limits<float>::quiet_NaN();
                return KernelRun {Unit::Bytes, 0, 1, std::size_t(n) * 4,
                    [in, n](Guarded& o) { floatsToBgra(in->data(), o.row(0), n); }};
            }},
        {"symmetricTaps",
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
        {"symmetricTapsPair",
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
        {"bytePrefixOfRow",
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
        {"wholeDiscSums",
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
        {"boxPass",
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
    };
    return kernels;
}

// Lengths that leave every remainder of the vectors' widths (4 … 32 values a step), and longer
// rows that run whole vectors and a tail.
constexpr int kLengths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 64, 65, 127, 200, 261};

TEST(KernelLevels, RowKernelsMatchThePlainLoopWithinTheirRows)
{
    std::mt19937 rng(20261217);
    for (const KernelCase& c : rowKernels())
        for (const int n : kLengths)
            checkAtEveryLevel(c, rng, n);
}

// Whole filters rendered to bytes, rows between guards: their kernels at every level, to within a
// step of the bytes (values a few units of the last place apart may round either way).
TEST(KernelLevels, FiltersMatchThePlainLoopsWithinOneStep)
{
    constexpr int kW = 157, kH = 53;
    std::mt19937 rng(917);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(kW) * kH * 4));
    for (std::size_t i = 3; i < bytes->size(); i += 4)
        (*bytes)[i] = 255;
    // Hard highlights, so that a disc's or a ring's sums vary.
    for (std::size_t i = 0; i < bytes->size(); i += 4 * 37)
        std::memset(bytes->data() + i, 255, 4);
    const std::shared_ptr<const void> owner(bytes, bytes->data());
    const Image frame = Image::fromBgra(owner, bytes->data(), kW, kH, kW * 4, true);
    const Image picture = Image::fromBgra(owner, bytes->data(), kW, kH, kW * 4, false);
    const Image noise = Filter::apply("CIRandomGenerator", {}).cropped(picture.extent().insetBy(-20, -20));
    const ImageVector centre(kW * 0.4, kH * 0.6);
    const auto f
        = [](const char* name, FilterParams inputs) { return Filter::apply(name, std::move(inputs)); };
    struct Case {
        const char* name;
        Image out;
    } cases[] = {
        {"bokeh over a decoded frame",
            f("CIBokehBlur",
                {{"inputImage", frame.clampedToExtent()}, {"inputRadius", 9.0}, {"inputSoftness", 1.0}})},
        {"bokeh unsoftened",
            f("CIBokehBlur", {{"inputImage", picture}, {"inputRadius", 7.0}, {"inputSoftness", 0.0}})},
        {"bokeh softened",
            f("CIBokehBlur", {{"inputImage", picture}, {"inputRadius", 7.0}, {"inputSoftness", 1.5}})},
        {"disc blur", f("CIDiscBlur", {{"inputImage", picture}, {"inputRadius", 6.0}})},
        {"box blur", f("CIBoxBlur", {{"inputImage", picture}, {"inputRadius", 5.0}})},
        {"gaussian blur", f("CIGaussianBlur", {{"inputImage", picture}, {"inputRadius", 2.5}})},
        {"zoom blur",
            f("CIZoomBlur", {{"inputImage", picture}, {"inputCenter", centre}, {"inputAmount", 12.0}})},
        {"displacement",
            f("CIDisplacementDistortion",
                {{"inputImage", picture}, {"inputDisplacementImage", noise}, {"inputScale", 9.0}})},
        {"frosted glass", frostedDisplacement(picture, noise, 2.0, 12.0)},
        {"dot screen",
            f("CIDotScreen", {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 7.0}})},
        {"line screen",
            f("CILineScreen", {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 5.0}})},
        {"hatched screen",
            f("CIHatchedScreen", {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 6.0}})},
        {"circular screen",
            f("CICircularScreen", {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 6.0}})},
        {"CMYK halftone",
            f("CICMYKHalftone", {{"inputImage", picture}, {"inputCenter", centre}, {"inputWidth", 6.0}})},
        {"kaleidoscope", f("CIKaleidoscope", {{"inputImage", picture}, {"inputCenter", centre}})},
        {"twirl",
            f("CITwirlDistortion",
                {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 40.0}})},
        {"pinch",
            f("CIPinchDistortion",
                {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 45.0}})},
        {"vortex",
            f("CIVortexDistortion",
                {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 45.0}})},
        {"bump",
            f("CIBumpDistortion", {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 45.0}})},
        {"torus lens", f("CITorusLensDistortion", {{"inputImage", picture}, {"inputCenter", centre}})},
        {"droste", f("CIDroste", {{"inputImage", picture}})},
        {"colour controls",
            f("CIColorControls",
                {{"inputImage", picture}, {"inputSaturation", 1.4}, {"inputContrast", 1.2}})},
        {"vignette",
            f("CIVignetteEffect", {{"inputImage", picture}, {"inputCenter", centre}, {"inputRadius", 50.0}})},
    };
    for (const Case& c : cases) {
        const PixelRect rect {-3, -2, kW + 6, kH + 4};
        checkAtEveryLevel(
            {c.name,
                [&](std::mt19937&, int) {
                    return KernelRun {Unit::Bytes, 1, rect.height, std::size_t(rect.width) * 4,
                        [&](Guarded& o) { ImageRenderer().render(c.out, rect, o.row(0), int(o.stride())); }};
                }},
            rng, rect.width);
    }
}

} // namespace
} // namespace tx::test
