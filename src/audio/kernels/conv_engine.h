// Uniformly partitioned FFT convolution of one input with a left and a right impulse response
// (overlap-save, frequency-domain delay line). The output lags the input by exactly one block.
//
// Made and destroyed off the render thread (the convolution reverb's builder queue): `make`
// allocates every buffer and the FFT plan; destroying the plan takes FFTW's planner lock.
// `process` neither allocates nor locks and runs on the render thread, one call at a time.
#pragma once

#include <memory>
#include <vector>

namespace tx {

class RealFFT;

class ConvEngine {
public:
    // Null when both impulses are empty, blockSize is not a power of two of at least 4, or the
    // FFT plan cannot be made.
    static std::unique_ptr<ConvEngine> make(
        const std::vector<float>& irL, const std::vector<float>& irR, int blockSize = 512);
    ~ConvEngine();
    ConvEngine(const ConvEngine&) = delete;
    ConvEngine& operator=(const ConvEngine&) = delete;

    // Silences the input history and the output being played; the impulse stays. No allocation.
    void reset();
    int blockSize() const { return B; }
    int partitions() const { return P; }

    // Takes one input sample and gives one sample of each output channel.
    void process(float x, float& left, float& right)
    {
        fifo[std::size_t(pos)] = x;
        left = out[0][std::size_t(pos)];
        right = out[1][std::size_t(pos)];
        if (++pos == B) {
            pos = 0;
            blockStep();
        }
    }

private:
    ConvEngine(int blockSize, int partitions);
    void blockStep();

    int B; // block size in samples
    int N; // FFT length, 2·B
    int P; // partitions of the longer impulse
    std::unique_ptr<RealFFT> fft;
    // Impulse partition spectra per output channel, partition k at k·B, packed split-complex
    // (bin 0: DC in re, Nyquist in im).
    std::vector<float> hRe[2], hIm[2];
    std::vector<float> xRe, xIm; // delay line of input spectra, one slot of B bins per partition
    std::vector<float> accRe, accIm; // B bins
    std::vector<float> inBuf; // N: previous block, then the current one
    std::vector<float> fifo; // B input samples being collected
    std::vector<float> out[2]; // B output samples per channel, read while the next block fills
    int fdlPos = 0; // delay-line slot of the next input spectrum
    int pos = 0; // position in the current block
    float scale; // 1 / (8·B): two forward transforms (×2 each) and the inverse (×N)
};

} // namespace tx
