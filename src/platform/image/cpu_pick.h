// Inside the image layer: running a hot loop's body in its AVX2/FMA or AVX-512 build where the
// processor has those, otherwise in the plain one; and the cap on that level that a run may set.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tx {

// The instruction set levels the hot loops are built for, lowest first.
enum class CpuLevel { Plain, V3, V4 };

// The level named by a value of TX_CPU_LEVEL ("plain", "v3" or "v4", case ignored); nothing for a
// value that names none.
std::optional<CpuLevel> parseCpuLevel(std::string_view text);

// The highest level this processor runs, whatever the cap.
CpuLevel processorCpuLevel();

// The level the hot loops run at: the processor's own, lowered by TX_CPU_LEVEL where the
// environment sets it when the process first asks (never raised above what the processor runs).
// A value that names no level is ignored with a line on standard error that quotes it short
// (quotedLevelValue). FFmpeg and x264 are held to the same level by the media layer
// (platform/media/media_cpu_level.h), which the program calls first.
CpuLevel cpuLevel();

// The name of a level, as TX_CPU_LEVEL spells it.
std::string_view cpuLevelName(CpuLevel level);

// A level as a log or a report states it: "v4", or "v3 (capped from v4)" when the run takes a
// lower level than the processor's.
std::string cpuLevelDescription(CpuLevel level, CpuLevel processor);

// A value of TX_CPU_LEVEL as a message quotes it: in double quotes, its first 16 characters and
// then "…" when it has more, each control character or byte that is no UTF-8 shown as "?". The
// environment is outside input: a value of any length never reaches the log whole.
std::string quotedLevelValue(std::string_view text);

// The level a run takes: the processor's level capped by the one asked for, if any.
constexpr CpuLevel cappedCpuLevel(CpuLevel processor, std::optional<CpuLevel> asked)
{
    return asked && *asked < processor ? *asked : processor;
}

// The level test's hold on the level the hot loops take (tests/platform/image/kernel_levels_test.cpp
// runs each kernel at every level in one process): while set, hasX86_64V3 and hasX86_64V4 answer
// for it (capped by the processor's) in place of cpuLevel(); nothing: cpuLevel() again. Not for
// code outside tests.
namespace cpu_pick_detail {
inline std::atomic<int> heldLevel {-1};
}
inline void holdCpuLevelForTest(std::optional<CpuLevel> level)
{
    cpu_pick_detail::heldLevel.store(level ? int(cappedCpuLevel(processorCpuLevel(), level)) : -1);
}

// The body is written once, [[gnu::always_inline]], and compiled a second time inside a function
// built for x86-64-v3. Picked by hand at the call, not by the loader's indirect functions, whose
// resolvers run before a sanitizer's run-time is ready and crash those builds.
#if defined(__x86_64__)
template <auto Body, typename... Args> [[gnu::target("arch=x86-64-v3")]] void onX86_64V3(Args&&... args)
{
    Body(std::forward<Args>(args)...);
}

// Whether the hot loops take their x86-64-v3 code (AVX2, FMA): the processor runs it and the level
// is not capped below it. Asked once.
inline bool hasX86_64V3()
{
    static const bool v3 = cpuLevel() >= CpuLevel::V3;
    const int held = cpu_pick_detail::heldLevel.load(std::memory_order_relaxed);
    return held < 0 ? v3 : held >= int(CpuLevel::V3);
}
#endif

template <auto Body, typename... Args> void picked(Args&&... args)
{
#if defined(__x86_64__)
    if (hasX86_64V3())
        return onX86_64V3<Body>(std::forward<Args>(args)...);
#endif
    Body(std::forward<Args>(args)...);
}

// The same with a third build for processors with AVX-512 (x86-64-v4), whose loops the compiler
// widens to 512 bits: for bodies bound by how many values an instruction takes (polynomials,
// hashes, sums of many taps).
#if defined(__x86_64__)
template <auto Body, typename... Args>
[[gnu::target("arch=x86-64-v4,prefer-vector-width=512")]] void onX86_64V4(Args&&... args)
{
    Body(std::forward<Args>(args)...);
}

// Whether the hot loops take their x86-64-v4 (AVX-512) code, with the same cap.
inline bool hasX86_64V4()
{
    static const bool v4 = cpuLevel() >= CpuLevel::V4;
    const int held = cpu_pick_detail::heldLevel.load(std::memory_order_relaxed);
    return held < 0 ? v4 : held >= int(CpuLevel::V4);
}
#endif

template <auto Body, typename... Args> void pickedWide(Args&&... args)
{
#if defined(__x86_64__)
    if (hasX86_64V4())
        return onX86_64V4<Body>(std::forward<Args>(args)...);
#endif
    picked<Body>(std::forward<Args>(args)...);
}

} // namespace tx
