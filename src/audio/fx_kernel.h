// Base of every catalogue effect's processing class. HVProcessor owns one kernel, writes its
// parameter slots and feeds it stereo blocks of at most HVProcessor::block frames.
//
// Threads: `prepare` runs where the processor is made; `process` on the audio render or export
// thread. Parameter slots are written whole from the building thread while the render thread may
// read them; the meter slots are raised by the render thread and read and lowered by the main
// thread. Both are relaxed atomics: a reader sees an old or a new value, never a torn one.
#pragma once

#include <QList>
#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tx {

class FXKernel {
public:
    enum Meter { inputPeak = 0, outputPeak = 1, gainReduction = 2, detector = 3 };

    explicit FXKernel(int paramCount);
    virtual ~FXKernel();
    FXKernel(const FXKernel&) = delete;
    FXKernel& operator=(const FXKernel&) = delete;

    int paramCount() const { return paramCount_; }
    float p(int i) const { return params_[std::size_t(i)].load(std::memory_order_relaxed); }
    void setParam(int i, float v) { params_[std::size_t(i)].store(v, std::memory_order_relaxed); }

    virtual double sampleRate() const { return sampleRate_; }
    virtual void setSampleRate(double sr) { sampleRate_ = sr; }
    virtual bool bypass() const { return bypass_; }
    virtual void setBypass(bool on) { bypass_ = on; }

    // Running maxima since the reader last took them.
    void reportGR(float dB) { raiseMeter(gainReduction, dB); }
    void reportDetector(float x) { raiseMeter(detector, x); }
    void raiseMeter(Meter m, float v);
    float meter(Meter m) const { return meters_[m].load(std::memory_order_relaxed); }
    // Returns the meter and sets it to 0 (main thread).
    float takeMeter(Meter m) { return meters_[m].exchange(0, std::memory_order_relaxed); }

    // Subclasses allocate their state here and call the base, which stores the rate.
    virtual void prepare(double sampleRate, int maxFrames);
    // Parameter i got a new value (building thread).
    virtual void parametersChanged(int i);
    // One stereo block in place, at most maxFrames frames (render thread).
    virtual void process(float* left, float* right, int frames);
    virtual int latencySamples() const { return 0; }
    virtual std::optional<QList<float>> saveState() const { return std::nullopt; }
    virtual void loadState(const QList<float>& state);

private:
    int paramCount_;
    std::unique_ptr<std::atomic<float>[]> params_;
    std::array<std::atomic<float>, 4> meters_ {};
    double sampleRate_ = 48000;
    bool bypass_ = false;
};

} // namespace tx
