// A real FFT of size 2^log2n in the packed split-complex layout that the DSP code is written
// for: the N real samples are held as N/2 complex values (even samples in `re`, odd samples in
// `im`), and the forward transform leaves the spectrum in the same two arrays of N/2 values,
// bin 0 holding DC in re[0] and the Nyquist value in im[0]. The forward result is twice the
// mathematical DFT; the inverse is unnormalised, so a forward and inverse pair scales by 2·N.
//
// The plan is made on the creating thread (FFTW's planner is not thread-safe; creation is
// serialised here). forward() and inverse() neither allocate nor lock and may run on the audio
// render thread; one call at a time per object.
#pragma once

#include <memory>

namespace tx {

class RealFFT {
public:
    // log2n from 1 to 20. Allocates the plan and its work buffers.
    explicit RealFFT(int log2n);
    ~RealFFT();
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    int size() const { return n_; }
    // False when FFTW could not make a plan (memory exhausted); the transforms then do nothing.
    bool valid() const;

    // In place on N/2 values each.
    void forward(float* re, float* im);
    void inverse(float* re, float* im);

private:
    struct Impl;
    int n_;
    std::unique_ptr<Impl> d;
};

// The periodic Hann window w[i] = 0.5·(1 − cos(2πi/n)), peak 1, into out[0 … n−1].
void hannWindow(float* out, int n);

} // namespace tx
