// Inside the image layer: running a hot loop's body in its AVX2/FMA build where the processor has
// those, otherwise in the plain one.
#pragma once

#include <utility>

namespace tx {

// The body is written once, [[gnu::always_inline]], and compiled a second time inside a function
// built for x86-64-v3. Picked by hand at the call, not by the loader's indirect functions, whose
// resolvers run before a sanitizer's run-time is ready and crash those builds.
#if defined(__x86_64__)
template <auto Body, typename... Args> [[gnu::target("arch=x86-64-v3")]] void onX86_64V3(Args&&... args)
{
    Body(std::forward<Args>(args)...);
}

// Whether the processor runs x86-64-v3 code (AVX2, FMA), asked once.
inline bool hasX86_64V3()
{
    static const bool v3 = __builtin_cpu_supports("x86-64-v3");
    return v3;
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

inline bool hasX86_64V4()
{
    static const bool v4 = __builtin_cpu_supports("x86-64-v4");
    return v4;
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
