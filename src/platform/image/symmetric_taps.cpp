// The symmetric kernels of the Gaussian blur (and of every blur that softens by a Gaussian's taps),
// one row at a time down or across a picture.
#include "platform/image/cpu_pick.h"
#include "platform/image/gaussian_region.h"

#include <cstring>
#include <vector>

namespace tx {

namespace {
// Two vectors of eight floats at a time, every tap added before they are stored (two instructions
// each where the processor has only 128-bit vectors). The vector type is named outside the
// template, which would drop a vector size that depends on its parameter.
using Lanes = float __attribute__((vector_size(32)));

template <class V>
[[gnu::always_inline]] inline void symmetricTapsLanes(
    const float* const* src, const float* w, int r, float* out, int n)
{
    constexpr int L = int(sizeof(V) / sizeof(float));
    int i = 0;
    for (; i + 2 * L <= n; i += 2 * L) {
        V c0, c1;
        std::memcpy(&c0, src[r] + i, sizeof c0);
        std::memcpy(&c1, src[r] + i + L, sizeof c1);
        V s0 = c0 * w[0], s1 = c1 * w[0];
        for (int k = 1; k <= r; ++k) {
            const float* a = src[r - k] + i;
            const float* b = src[r + k] + i;
            V a0, a1, b0, b1;
            std::memcpy(&a0, a, sizeof a0);
            std::memcpy(&a1, a + L, sizeof a1);
            std::memcpy(&b0, b, sizeof b0);
            std::memcpy(&b1, b + L, sizeof b1);
            s0 += (a0 + b0) * w[k];
            s1 += (a1 + b1) * w[k];
        }
        std::memcpy(out + i, &s0, sizeof s0);
        std::memcpy(out + i + L, &s1, sizeof s1);
    }
    for (; i + L <= n; i += L) {
        V c0;
        std::memcpy(&c0, src[r] + i, sizeof c0);
        V s0 = c0 * w[0];
        for (int k = 1; k <= r; ++k) {
            V a0, b0;
            std::memcpy(&a0, src[r - k] + i, sizeof a0);
            std::memcpy(&b0, src[r + k] + i, sizeof b0);
            s0 += (a0 + b0) * w[k];
        }
        std::memcpy(out + i, &s0, sizeof s0);
    }
    for (; i < n; ++i) {
        float s = w[0] * src[r][i];
        for (int k = 1; k <= r; ++k)
            s += w[k] * (src[r - k][i] + src[r + k][i]);
        out[i] = s;
    }
}

// Rows y and y + 1 of the kernel down a picture at once (src[j], j = 0 … 2r + 1: the rows from r
// above row y to r below row y + 1), each row loaded once for both: every sum is made of the taps
// of symmetricTapsLanes in their order, so each row comes out as symmetricTaps makes it.
template <class V>
[[gnu::always_inline]] inline void symmetricTapsPairLanes(
    const float* const* src, const float* w, int r, float* out0, float* out1, int n)
{
    constexpr int L = int(sizeof(V) / sizeof(float));
    int i = 0;
    for (; i + 2 * L <= n; i += 2 * L) {
        V a0, a1, b0, b1; // row y + 1's lower tap and row y's upper tap of the step
        std::memcpy(&a0, src[r] + i, sizeof a0);
        std::memcpy(&a1, src[r] + i + L, sizeof a1);
        std::memcpy(&b0, src[r + 1] + i, sizeof b0);
        std::memcpy(&b1, src[r + 1] + i + L, sizeof b1);
        V s0 = a0 * w[0], s1 = a1 * w[0], t0 = b0 * w[0], t1 = b1 * w[0];
        for (int k = 1; k <= r; ++k) {
            // Row y + 1's lower tap k is row y's lower tap k − 1 and its upper tap k row y's upper
            // tap k + 1: held from the step before, and loaded here for the step after.
            V c0, c1, d0, d1;
            std::memcpy(&c0, src[r - k] + i, sizeof c0);
            std::memcpy(&c1, src[r - k] + i + L, sizeof c1);
            std::memcpy(&d0, src[r + 1 + k] + i, sizeof d0);
            std::memcpy(&d1, src[r + 1 + k] + i + L, sizeof d1);
            s0 += (c0 + b0) * w[k];
            s1 += (c1 + b1) * w[k];
            t0 += (a0 + d0) * w[k];
            t1 += (a1 + d1) * w[k];
            a0 = c0;
            a1 = c1;
            b0 = d0;
            b1 = d1;
        }
        std::memcpy(out0 + i, &s0, sizeof s0);
        std::memcpy(out0 + i + L, &s1, sizeof s1);
        std::memcpy(out1 + i, &t0, sizeof t0);
        std::memcpy(out1 + i + L, &t1, sizeof t1);
    }
    for (; i < n; ++i) {
        float s = w[0] * src[r][i], t = w[0] * src[r + 1][i];
        for (int k = 1; k <= r; ++k) {
            s += w[k] * (src[r - k][i] + src[r + k][i]);
            t += w[k] * (src[r + 1 - k][i] + src[r + 1 + k][i]);
        }
        out0[i] = s;
        out1[i] = t;
    }
}

[[gnu::always_inline]] inline void symmetricTapsPairBody(
    const float* const* src, const float* w, int r, float* out0, float* out1, int n)
{
    symmetricTapsPairLanes<Lanes>(src, w, r, out0, out1, n);
}

[[gnu::always_inline]] inline void symmetricTapsBody(
    const float* const* src, const float* w, int r, float* out, int n)
{
    symmetricTapsLanes<Lanes>(src, w, r, out, n);
}

} // namespace

void symmetricTaps(const float* const* src, const std::vector<float>& w, float* out, int n)
{
    picked<symmetricTapsBody>(src, w.data(), int(w.size()) - 1, out, n);
}

void symmetricTapsPair(const float* const* src, const std::vector<float>& w, float* out0, float* out1, int n)
{
    picked<symmetricTapsPairBody>(src, w.data(), int(w.size()) - 1, out0, out1, n);
}

} // namespace tx
