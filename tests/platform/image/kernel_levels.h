// The level tests' shared parts (kernel_levels_test.cpp here, and the effect kernels' beside their
// tests): a kernel run at every level this run takes (plain, v3, v4; see cpu_pick.h), in one process
// on the same random inputs, its output rows (or planes) between guard bytes, each level's output
// held against the plain loop's within the kernel's stated tolerance. A failure names the kernel, the
// level and the length: a changed guard byte is a write past a row, a difference beyond the
// tolerance a half whose arithmetic is not the plain loop's.
//
// Every hand-written vector half of src/ (a function built with [[gnu::target]]) is named by the
// case that runs it, in the case's `halves`; scripts/check-unity fails on a half no level test names.
#pragma once

#include "platform/image/cpu_pick.h"
#include "platform/image/image.h"
#include "platform/image/image_node.h"
#include "platform/image/image_renderer.h"
#include "platform/image/pixel.h"
#include "support/scoped_switch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tx::test::levels {

// The levels this run takes, lowest first: the plain loops, then each level up to the run's own
// (the processor's, or lower where TX_CPU_LEVEL caps it).
inline std::vector<CpuLevel> levelsOfThisRun()
{
    std::vector<CpuLevel> levels {CpuLevel::Plain};
    for (const CpuLevel l : {CpuLevel::V3, CpuLevel::V4})
        if (l <= cpuLevel())
            levels.push_back(l);
    return levels;
}

// Every pick takes `level` while the switch lives.
inline test::ScopedSwitch levelHeld(CpuLevel level)
{
    return test::ScopedSwitch(
        [level] { holdCpuLevelForTest(level); }, [] { holdCpuLevelForTest(std::nullopt); });
}

// A kernel's output memory: `count` rows (or planes) of `bytes` bytes (or rows of their own sizes),
// 64-byte aligned, with a guard of kGuard bytes before the first, between each two and after the
// last. The guards hold a pattern no kernel writes by chance; the rows start filled with `fill`,
// different at each level, so that a value a level leaves unwritten shows as a difference too.
class Guarded {
public:
    static constexpr std::size_t kGuard = 64;

    Guarded(int count, std::size_t bytes, std::uint8_t fill)
        : Guarded(std::vector<std::size_t>(std::size_t(count), bytes), fill)
    {
    }

    Guarded(std::vector<std::size_t> sizes, std::uint8_t fill)
        : sizes_(std::move(sizes))
        , fill_(fill)
    {
        std::size_t at = kGuard;
        for (const std::size_t bytes : sizes_) {
            offsets_.push_back(at);
            at += (bytes + kGuard + 63) / 64 * 64;
        }
        end_ = at;
        mem_.resize(end_ + 64);
        base_ = mem_.data() + (64 - reinterpret_cast<std::uintptr_t>(mem_.data()) % 64) % 64;
        for (std::size_t i = 0; i < end_; ++i)
            base_[i] = guardByte(i);
        for (std::size_t k = 0; k < sizes_.size(); ++k)
            std::memset(base_ + offsets_[k], fill, sizes_[k]);
    }

    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    std::uint8_t* row(int k) { return base_ + offsets_[std::size_t(k)]; }
    template <class T> T* as(int k) { return reinterpret_cast<T*>(row(k)); }
    // Rows apart, in bytes (a multiple of 64), where they are all of one size.
    std::size_t stride() const { return offsets_.size() > 1 ? offsets_[1] - offsets_[0] : end_ - kGuard; }
    std::uint8_t fill() const { return fill_; }

    // Where a guard byte changed, as "<n> bytes before row 0" or "byte <i> after row k"; empty when
    // none did.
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
        for (std::size_t k = 0; k < sizes_.size(); ++k) {
            const std::size_t end = offsets_[k] + sizes_[k];
            const std::size_t next = k + 1 < sizes_.size() ? offsets_[k + 1] : end_;
            if (const auto i = changed(end, next))
                return "byte " + std::to_string(*i - end) + " after row " + std::to_string(k);
        }
        return {};
    }

    // The rows' bytes, one after the other, the guards left out.
    std::vector<std::uint8_t> contents() const
    {
        std::vector<std::uint8_t> out;
        for (std::size_t k = 0; k < sizes_.size(); ++k)
            out.insert(out.end(), base_ + offsets_[k], base_ + offsets_[k] + sizes_[k]);
        return out;
    }

private:
    static std::uint8_t guardByte(std::size_t i) { return std::uint8_t(0x5a ^ (i * 73)); }

    std::vector<std::size_t> sizes_, offsets_;
    std::size_t end_ = 0;
    std::uint8_t fill_;
    std::vector<std::uint8_t> mem_;
    std::uint8_t* base_ = nullptr;
};

// What a kernel's output holds, for the comparison.
enum class Unit { Floats, Bytes, Words };

// One kernel with its inputs made: `run` writes its output rows into the memory it is given. A run
// that writes rows of its own between guards (a render's tiles, see GuardedTiles) tells where one
// of them was written past in `inner`.
struct KernelRun {
    Unit unit;
    double tolerance; // the largest difference from the plain loop's value its arithmetic allows
    int rows;
    std::size_t rowBytes;
    std::function<void(Guarded&)> run;
    std::shared_ptr<std::string> inner = nullptr;
    std::vector<std::size_t> sizes = {}; // rows of sizes of their own, in place of rows × rowBytes
};

// A kernel by name, the functions built with [[gnu::target]] it runs (its hand-written vector
// halves, and for a body run through picked or pickedWide cpu_pick.h's builds of it), and its run
// made for a length (in pixels or values) from random inputs.
struct KernelCase {
    const char* name;
    const char* halves;
    std::function<KernelRun(std::mt19937&, int)> make;
};

// The largest difference between two outputs of one unit (NaN against NaN counts as none, NaN
// against a number as infinite), and the first value where it lies.
struct LevelDifference {
    double worst = 0;
    std::size_t at = 0;
};
inline LevelDifference levelDifference(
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
inline void checkAtEveryLevel(const KernelCase& c, std::mt19937& rng, int n)
{
    const KernelRun k = c.make(rng, n);
    std::vector<std::uint8_t> plain;
    for (const CpuLevel level : levelsOfThisRun()) {
        const auto fill = std::uint8_t(0x3c + 0x45 * int(level));
        Guarded out = k.sizes.empty() ? Guarded(k.rows, k.rowBytes, fill) : Guarded(k.sizes, fill);
        if (k.inner)
            k.inner->clear();
        {
            const auto held = levelHeld(level);
            k.run(out);
        }
        const std::string where = std::string(c.name) + " at " + std::string(cpuLevelName(level))
            + ", length " + std::to_string(n);
        if (const std::string damage = out.damage(); !damage.empty())
            ADD_FAILURE() << where << ": wrote past its output, " << damage;
        if (k.inner && !k.inner->empty())
            ADD_FAILURE() << where << ": wrote past a row of its own, " << *k.inner;
        if (level == CpuLevel::Plain) {
            plain = out.contents();
            continue;
        }
        const LevelDifference d = levelDifference(k.unit, plain, out.contents());
        EXPECT_LE(d.worst, k.tolerance)
            << where << ": differs from the plain loop by " << d.worst << " at value " << d.at;
    }
}

inline std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t n)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v)
        b = std::uint8_t(byte(rng));
    return v;
}

inline std::vector<float> randomFloats(std::mt19937& rng, std::size_t n, float lo, float hi)
{
    std::uniform_real_distribution<float> value(lo, hi);
    std::vector<float> v(n);
    for (auto& f : v)
        f = value(rng);
    return v;
}

// n premultiplied RGBA pixels of working values: colour at most alpha, alpha 1 in runs (so that
// opaque blocks and mixed ones both occur) and anywhere in 0 … 1 elsewhere.
inline std::vector<float> randomPixels(std::mt19937& rng, std::size_t n)
{
    std::vector<float> v = randomFloats(rng, n * 4, 0, 1);
    std::uniform_int_distribution<int> run(0, 3);
    for (std::size_t i = 0; i < n; ++i) {
        float& a = v[i * 4 + 3];
        if ((i / 8) % 4 == std::size_t(run(rng)) || (i / 8) % 3 == 0)
            a = 1;
        for (int c = 0; c < 3; ++c)
            v[i * 4 + std::size_t(c)] *= a;
    }
    return v;
}

// Products fused into sums in one build and rounded apart in another: a few steps of the last
// place of values about 1.
constexpr double kFusedSums = 1e-6;

// Lengths that leave every remainder of the vectors' widths (4 … 32 values a step), and longer
// rows that run whole vectors and a tail.
constexpr int kLengths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 64, 65, 127, 200, 261};

// A picture of random BGRA bytes held in place (opaque: every alpha 255, each colour byte at most its
// alpha otherwise), with its bytes.
struct RandomPicture {
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    Image image;
};
inline RandomPicture randomPicture(std::mt19937& rng, int width, int height, bool opaque)
{
    auto bytes
        = std::make_shared<std::vector<std::uint8_t>>(randomBytes(rng, std::size_t(width) * height * 4));
    for (std::size_t i = 0; i < bytes->size(); i += 4) {
        std::uint8_t& a = (*bytes)[i + 3];
        if (opaque || i % 40 < 12)
            a = 255;
        for (std::size_t c = 0; c < 3; ++c)
            (*bytes)[i + c] = std::uint8_t((*bytes)[i + c] * a / 255);
    }
    const std::shared_ptr<const void> owner(bytes, bytes->data());
    return {bytes, Image::fromBgra(owner, bytes->data(), width, height, width * 4, opaque)};
}

// A node computed over each tile of a render into rows of its own between guard bytes (filled with
// the run's fill byte, so that a pixel left unwritten shows), checked and then copied into the
// render's tile: what a kernel run inside a node writes past its row shows, though the render's own
// rows are not the test's. A write past a row is told in `damage`.
class GuardedTiles : public ImageNode {
public:
    GuardedTiles(NodePtr target, std::uint8_t fill, std::shared_ptr<std::string> damage)
        : ImageNode(target->extent(), {target})
        , fill_(fill)
        , damage_(std::move(damage))
    {
    }

    PixelRect inputRoi(std::size_t, const PixelRect& out) const override { return out; }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const PixelRect& r = out.rect;
        Guarded rows(r.height, std::size_t(r.width) * 16, fill_);
        ctx.evaluateInto(*inputs()[0], TileView {rows.as<float>(0), int(rows.stride() / 4), r});
        if (const std::string d = rows.damage(); !d.empty()) {
            const std::lock_guard lock(mutex_);
            *damage_ = "tile at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + "), " + d;
        }
        for (int k = 0; k < r.height; ++k)
            std::memcpy(out.row(r.y + k), rows.row(k), std::size_t(r.width) * 16);
    }

private:
    std::uint8_t fill_;
    std::shared_ptr<std::string> damage_;
    mutable std::mutex mutex_;
};

// The working values of `image` over rect as a render computes them, each tile of it computed into
// rows between guards (see GuardedTiles), top row first: a case's run, rect.height rows of floats.
inline KernelRun renderedRun(const Image& image, const PixelRect& rect, double tolerance)
{
    auto inner = std::make_shared<std::string>();
    return KernelRun {Unit::Floats, tolerance, rect.height, std::size_t(rect.width) * 16,
        [image, rect, inner](Guarded& o) {
            const Image guarded(std::make_shared<GuardedTiles>(image.node(), o.fill(), inner));
            const std::vector<Pixel> px = ImageRenderer().renderPixels(guarded, rect);
            for (int k = 0; k < rect.height; ++k)
                std::memcpy(o.row(k), px.data() + std::size_t(k) * std::size_t(rect.width),
                    std::size_t(rect.width) * 16);
        },
        inner};
}

} // namespace tx::test::levels
