/*
 * Checks the real-input FFT and the Hann window against values known in closed form. The FFT tests
 * pack real samples into half-length arrays, transform them in place and compare bins or restored
 * samples, which pins the scale factors callers must undo.
 */
#include "platform/dsp/real_fft.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace tx {
namespace {

// Splits n real samples into the packed even/odd layout.
void pack(const std::vector<float>& x, std::vector<float>& re, std::vector<float>& im)
{
    re.assign(x.size() / 2, 0);
    im.assign(x.size() / 2, 0);
    // Even samples go to re and odd ones to im, so 16 samples fill 8 slots of each; an odd last
    // sample would be dropped.
    for (std::size_t i = 0; i < x.size() / 2; ++i) {
        re[i] = x[2 * i];
        im[i] = x[2 * i + 1];
    }
}

TEST(RealFFT, ForwardIsTwiceTheDFTWithNyquistInBinZero)
{
    const int n = 16;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)]
            = float(0.5 + std::cos(2 * std::numbers::pi * 3 * i / n) + 0.25 * ((i % 2) ? -1 : 1));
    std::vector<float> re, im;
    pack(x, re, im);
    // The argument is log2 of the real sample count, 16 here, not of the 8-entry arrays.
    RealFFT fft(4);
    ASSERT_TRUE(fft.valid());
    fft.forward(re.data(), im.data());
    // DFT: DC = 8, bin 3 = 8 (real), Nyquist = 4.
    EXPECT_NEAR(re[0], 2 * 8.0, 1e-4);
    // DC and Nyquist are purely real for real input, so Nyquist can occupy the imaginary slot of
    // bin 0.
    EXPECT_NEAR(im[0], 2 * 4.0, 1e-4);
    EXPECT_NEAR(re[3], 2 * 8.0, 1e-4);
    EXPECT_NEAR(im[3], 0.0, 1e-4);
    for (int k : {1, 2, 4, 5, 6, 7}) {
        EXPECT_NEAR(re[std::size_t(k)], 0.0, 1e-4) << k;
        EXPECT_NEAR(im[std::size_t(k)], 0.0, 1e-4) << k;
    }
}

TEST(RealFFT, RoundTripScalesByTwiceTheSize)
{
    const int log2n = 10, n = 1 << log2n;
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = float(std::sin(0.37 * i) + 0.1 * std::cos(2.1 * i));
    std::vector<float> re, im;
    pack(x, re, im);
    RealFFT fft(log2n);
    fft.forward(re.data(), im.data());
    fft.inverse(re.data(), im.data());
    for (int i = 0; i < n / 2; ++i) {
        // A round trip multiplies by 2n, here 2048, and keeps the even/odd packing.
        EXPECT_NEAR(re[std::size_t(i)], 2.0 * n * x[std::size_t(2 * i)], 1e-2);
        EXPECT_NEAR(im[std::size_t(i)], 2.0 * n * x[std::size_t(2 * i + 1)], 1e-2);
    }
}

TEST(HannWindow, PeriodicWithUnitPeakAndOverlapSum)
{
    std::vector<float> w(1024);
    hannWindow(w.data(), 1024);
    EXPECT_EQ(w[0], 0.0f);
    // A symmetric window, dividing by 1023, would miss this peak by about 2e-6.
    EXPECT_NEAR(w[512], 1.0f, 1e-7);
    EXPECT_NEAR(w[256], 0.5f, 1e-6);
    // Squared window at hop n/4 sums to 1.5 everywhere.
    for (int i = 0; i < 256; i += 37) {
        double s = 0;
        for (int k = 0; k < 4; ++k)
            s += double(w[std::size_t(i + 256 * k)]) * w[std::size_t(i + 256 * k)];
        EXPECT_NEAR(s, 1.5, 1e-5);
    }
}

} // namespace
} // namespace tx
