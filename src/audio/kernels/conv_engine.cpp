/*
 * Convolves one mono input with a left and a right impulse response, block by block in the
 * frequency domain. make() cuts both responses into partitions of one block and stores their
 * spectra. blockStep() then transforms the newest input once, keeps its spectrum in a ring of the
 * last P blocks, and sums the products of ring and partitions for each output channel. The ring
 * position is shared by both channels, so it moves only after both are done.
 */
#include "audio/kernels/conv_engine.h"

#include "platform/dsp/real_fft.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tx {

namespace {

// acc += x · h over n complex bins in split form; n is a multiple of 4.
void multiplyAdd(float* __restrict accRe, float* __restrict accIm, const float* __restrict xRe,
    const float* __restrict xIm, const float* __restrict hRe, const float* __restrict hIm, int n)
{
#if defined(__SSE__)
    // Stepping by four leaves no remainder, because make() accepts only powers of two from 4
    // upwards as block size.
    for (int k = 0; k < n; k += 4) {
        const __m128 xr = _mm_loadu_ps(xRe + k);
        const __m128 xi = _mm_loadu_ps(xIm + k);
        const __m128 hr = _mm_loadu_ps(hRe + k);
        const __m128 hi = _mm_loadu_ps(hIm + k);
        const __m128 re = _mm_sub_ps(_mm_mul_ps(xr, hr), _mm_mul_ps(xi, hi));
        const __m128 im = _mm_add_ps(_mm_mul_ps(xr, hi), _mm_mul_ps(xi, hr));
        _mm_storeu_ps(accRe + k, _mm_add_ps(_mm_loadu_ps(accRe + k), re));
        _mm_storeu_ps(accIm + k, _mm_add_ps(_mm_loadu_ps(accIm + k), im));
    }
#else
    for (int k = 0; k < n; ++k) {
        accRe[k] += xRe[k] * hRe[k] - xIm[k] * hIm[k];
        accIm[k] += xRe[k] * hIm[k] + xIm[k] * hRe[k];
    }
#endif
}

} // namespace

ConvEngine::ConvEngine(int blockSize, int partitions)
    : B(blockSize)
    , N(2 * blockSize)
    , P(partitions)
    , fft(std::make_unique<RealFFT>(std::countr_zero(unsigned(2 * blockSize))))
    , xRe(std::size_t(P) * std::size_t(B))
    , xIm(std::size_t(P) * std::size_t(B))
    , accRe(std::size_t(B))
    , accIm(std::size_t(B))
    , inBuf(std::size_t(N))
    , fifo(std::size_t(B))
    , scale(1.0f / float(8 * blockSize))
{
    for (int c = 0; c < 2; ++c) {
        hRe[c].assign(std::size_t(P) * std::size_t(B), 0.0f);
        hIm[c].assign(std::size_t(P) * std::size_t(B), 0.0f);
        out[c].assign(std::size_t(B), 0.0f);
    }
}

ConvEngine::~ConvEngine() = default;

// The response spectra are kept, so the engine can start again from silence without another
// make().
void ConvEngine::reset()
{
    for (std::vector<float>* v : {&xRe, &xIm, &accRe, &accIm, &inBuf, &fifo, &out[0], &out[1]})
        std::fill(v->begin(), v->end(), 0.0f);
    fdlPos = 0;
    pos = 0;
}

std::unique_ptr<ConvEngine> ConvEngine::make(
    const std::vector<float>& irL, const std::vector<float>& irR, int blockSize)
{
    const std::size_t length = std::max(irL.size(), irR.size());
    // The transform order is taken from the trailing zero bits of twice the block size, which is
    // right only for powers of two: 512 gives 1024 and order 10. Negative sizes already fail the
    // test against 4.
    if (length == 0 || blockSize < 4 || !std::has_single_bit(unsigned(blockSize)) || blockSize > (1 << 18))
        return nullptr;
    const auto b = std::size_t(blockSize);
    // Rounded up: 1000 samples in blocks of 256 make 4 partitions, the last holding 232 samples
    // and zeros.
    const int partitions = int((length + b - 1) / b);
    std::unique_ptr<ConvEngine> e(new ConvEngine(blockSize, partitions));
    if (!e->fft->valid())
        return nullptr;
    std::vector<float> tmp(2 * b);
    const std::vector<float>* irs[2] = {&irL, &irR};
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& ir = *irs[c];
        for (std::size_t k = 0; k < std::size_t(partitions); ++k) {
            // The second half of tmp must stay zero: this padding gives overlap-save a block of
            // output free of wrap-around. Clearing also removes what the previous partition left
            // behind.
            std::fill(tmp.begin(), tmp.end(), 0.0f);
            // Clamping both ends lets the shorter response yield empty, silent partitions, so both
            // channels have the same count.
            const std::size_t from = std::min(ir.size(), k * b);
            const std::size_t to = std::min(ir.size(), k * b + b);
            std::copy(ir.begin() + std::ptrdiff_t(from), ir.begin() + std::ptrdiff_t(to), tmp.begin());
            float* re = e->hRe[c].data() + k * b;
            float* im = e->hIm[c].data() + k * b;
            // Even samples go to the real part and odd ones to the imaginary part, the layout the
            // real transform works on in place.
            for (std::size_t i = 0; i < b; ++i) {
                re[i] = tmp[2 * i];
                im[i] = tmp[2 * i + 1];
            }
            e->fft->forward(re, im);
        }
    }
    return e;
}

void ConvEngine::blockStep()
{
    const auto b = std::size_t(B);
    // The window covers two blocks, the previous one in front of the new one. The older half must
    // move down before the fifo is copied over it.
    std::memmove(inBuf.data(), inBuf.data() + b, b * sizeof(float));
    std::memcpy(inBuf.data() + b, fifo.data(), b * sizeof(float));

    // This slot holds the oldest spectrum, which no partition needs any more once the new block
    // arrives.
    float* slotRe = xRe.data() + std::size_t(fdlPos) * b;
    float* slotIm = xIm.data() + std::size_t(fdlPos) * b;
    for (std::size_t i = 0; i < b; ++i) {
        slotRe[i] = inBuf[2 * i];
        slotIm[i] = inBuf[2 * i + 1];
    }
    fft->forward(slotRe, slotIm);

    for (int c = 0; c < 2; ++c) {
        std::fill(accRe.begin(), accRe.end(), 0.0f);
        std::fill(accIm.begin(), accIm.end(), 0.0f);
        // Bin 0 packs two real values (DC, Nyquist); the complex product is wrong for it, so
        // those two are accumulated apart and put back afterwards.
        float dc = 0, nyq = 0;
        // Walks back in time, pairing the newest block with partition 0 and older blocks with
        // later partitions. With P = 4 and fdlPos = 1 the slots are 1, 0, 3, 2.
        int slot = fdlPos;
        for (int i = 0; i < P; ++i) {
            const float* xr = xRe.data() + std::size_t(slot) * b;
            const float* xi = xIm.data() + std::size_t(slot) * b;
            const float* hr = hRe[c].data() + std::size_t(i) * b;
            const float* hi = hIm[c].data() + std::size_t(i) * b;
            multiplyAdd(accRe.data(), accIm.data(), xr, xi, hr, hi, B);
            dc += hr[0] * xr[0];
            nyq += hi[0] * xi[0];
            slot = slot == 0 ? P - 1 : slot - 1;
        }
        accRe[0] = dc;
        accIm[0] = nyq;
        fft->inverse(accRe.data(), accIm.data());
        // The inverse leaves the N time samples interleaved (even in re, odd in im); the first
        // half is the wrapped-around part that overlap-save discards.
        float* o = out[c].data();
        // Each complex entry holds two samples, so the second half of the window starts at entry b
        // / 2: for a block of 256, entry 128 holds samples 256 and 257, which become outputs 0 and
        // 1.
        const std::size_t half = b / 2;
        for (std::size_t i = 0; i < half; ++i) {
            o[2 * i] = accRe[half + i] * scale;
            o[2 * i + 1] = accIm[half + i] * scale;
        }
    }
    fdlPos = fdlPos + 1 == P ? 0 : fdlPos + 1;
}

} // namespace tx
