// Every processor runs 10 s of stereo sound in 512-frame buffers without touching the heap. The
// program's allocation functions count calls while a thread-local flag is set.
#include "audio/audio_fx_values.h"
#include "audio/audio_processors.h"
#include "audio/hv_processor.h"
#include "audio_buffers.h"
#include "test_catalog.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

// Sanitizers bring their own allocator: the hook is left out of their builds.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TX_ALLOCATION_HOOK 0
#else
#define TX_ALLOCATION_HOOK 1
#endif

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
} // namespace

#if TX_ALLOCATION_HOOK
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace {
void note()
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C" void* malloc(std::size_t n)
{
    note();
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t a, std::size_t b)
{
    note();
    return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, std::size_t n)
{
    note();
    return __libc_realloc(p, n);
}
extern "C" int posix_memalign(void** out, std::size_t align, std::size_t n)
{
    note();
    *out = __libc_memalign(align, n);
    return *out ? 0 : ENOMEM;
}

void* operator new(std::size_t n)
{
    note();
    if (void* p = __libc_malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace tx {
namespace {

struct Case {
    const char* name;
    AudioFX fx;
};

// Every kind with parameters that make it do real work.
std::vector<Case> cases()
{
    test::installTestCatalog();
    return {
        {"eq", makeAudioFX(AudioFXKind::eq, {{"hp", 80}, {"lp", 12}, {"g0", 3}, {"g3", -4}, {"g7", 2}})},
        {"compressor", makeAudioFX(AudioFXKind::compressor)},
        {"limiter", makeAudioFX(AudioFXKind::limiter, {{"gain", 12}})},
        {"gate", makeAudioFX(AudioFXKind::gate, {{"threshold", -20}})},
        {"deesser", makeAudioFX(AudioFXKind::deesser, {{"threshold", -40}})},
        {"denoise", makeAudioFX(AudioFXKind::denoise)},
        {"hum", makeAudioFX(AudioFXKind::hum)},
        {"reverb", makeAudioFX(AudioFXKind::reverb)},
        {"delay", makeAudioFX(AudioFXKind::delay)},
        {"chorus", makeAudioFX(AudioFXKind::chorus)},
        {"pitch", makeAudioFX(AudioFXKind::pitch, {{"semitones", 5}})},
        {"catalogue", makeHarmonvaleFX(*HVFX::spec(QStringLiteral("TREC")))},
    };
}

class RealtimeAllocation : public ::testing::TestWithParam<Case> { };

TEST_P(RealtimeAllocation, TenSecondsInSmallBuffersAllocateNothing)
{
    if (!TX_ALLOCATION_HOOK)
        GTEST_SKIP() << "no allocation hook in sanitizer builds";
    const AudioFX& fx = GetParam().fx;
    constexpr double sr = 48000;
    auto processor = AudioProcessors::make(fx, sr, 2);
    test::AudioBuffers x(2, 512);
    long total = 0;
    for (int block = 0; block < int(10 * sr / 512); ++block) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                x[c][std::size_t(i)] = float(0.5 * std::sin(0.05 * (block * 512 + i) + c));
        allocations = 0;
        counting = true;
        processor->process(x.buffers(), 2, 512, fx);
        counting = false;
        total += allocations;
    }
    EXPECT_EQ(total, 0);
}

INSTANTIATE_TEST_SUITE_P(Processors, RealtimeAllocation, ::testing::ValuesIn(cases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealtimeAllocationHook, CountsAnAllocation)
{
    if (!TX_ALLOCATION_HOOK)
        GTEST_SKIP() << "no allocation hook in sanitizer builds";
    counting = true;
    allocations = 0;
    int* volatile p = new int(3);
    void* volatile m = std::malloc(16);
    counting = false;
    delete p;
    std::free(m);
    EXPECT_EQ(allocations, 2);
}

} // namespace
} // namespace tx
