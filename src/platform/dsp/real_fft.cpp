/*
 * Runs FFTW's single-precision real transforms on spectra packed into two half-length arrays. Each
 * transform copies the caller's arrays into the object's own buffers, executes a plan bound to
 * those buffers and copies the result back. Planning and plan destruction take one process-wide
 * lock.
 */
#include "platform/dsp/real_fft.h"

#include <cmath>
#include <complex>
#include <fftw3.h>
#include <mutex>
#include <numbers>

namespace tx {

namespace {
// FFTW's planner and plan destruction share global state.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

struct RealFFT::Impl {
    int n = 0;
    float* time = nullptr;
    fftwf_complex* freq = nullptr; // n/2 + 1 bins
    fftwf_plan fwd = nullptr;
    fftwf_plan inv = nullptr;
};

RealFFT::RealFFT(int log2n)
    : n_(1 << log2n)
    , d(std::make_unique<Impl>())
{
    d->n = n_;
    std::lock_guard lock(plannerMutex());
    d->time = fftwf_alloc_real(std::size_t(n_));
    d->freq = fftwf_alloc_complex(std::size_t(n_ / 2 + 1));
    // Both plans stay null on this path, so valid() is false, and the destructor still frees
    // whichever buffer was obtained.
    if (!d->time || !d->freq)
        return;
    d->fwd = fftwf_plan_dft_r2c_1d(n_, d->time, d->freq, FFTW_ESTIMATE);
    d->inv = fftwf_plan_dft_c2r_1d(n_, d->freq, d->time, FFTW_ESTIMATE);
}

RealFFT::~RealFFT()
{
    std::lock_guard lock(plannerMutex());
    if (d->fwd)
        fftwf_destroy_plan(d->fwd);
    if (d->inv)
        fftwf_destroy_plan(d->inv);
    fftwf_free(d->time);
    fftwf_free(d->freq);
}

bool RealFFT::valid() const
{
    return d->fwd && d->inv;
}

void RealFFT::forward(float* re, float* im)
{
    if (!valid())
        return;
    const int half = n_ / 2;
    for (int i = 0; i < half; ++i) {
        d->time[2 * i] = re[i];
        d->time[2 * i + 1] = im[i];
    }
    fftwf_execute(d->fwd);
    // DC and Nyquist have no imaginary part, so both fit in slot 0. Samples 1, 2, 3, 4 arrive as
    // re {1, 3}, im {2, 4} and leave as re {20, -4}, im {-4, 4}.
    re[0] = 2 * d->freq[0][0];
    im[0] = 2 * d->freq[half][0];
    for (int k = 1; k < half; ++k) {
        re[k] = 2 * d->freq[k][0];
        im[k] = 2 * d->freq[k][1];
    }
}

void RealFFT::inverse(float* re, float* im)
{
    if (!valid())
        return;
    const int half = n_ / 2;
    d->freq[0][0] = re[0];
    d->freq[0][1] = 0;
    d->freq[half][0] = im[0];
    d->freq[half][1] = 0;
    for (int k = 1; k < half; ++k) {
        d->freq[k][0] = re[k];
        d->freq[k][1] = im[k];
    }
    // Executing a c2r plan may overwrite freq, so every bin has to be refilled on each call.
    fftwf_execute(d->inv);
    for (int i = 0; i < half; ++i) {
        re[i] = d->time[2 * i];
        im[i] = d->time[2 * i + 1];
    }
}

// Dividing by n rather than n - 1 makes the window periodic: n = 4 gives 0, 0.5, 1, 0.5.
void hannWindow(float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = float(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / n)));
}

} // namespace tx
