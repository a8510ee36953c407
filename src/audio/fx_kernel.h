// Base of every catalogue effect's processing class. HVProcessor owns one kernel, writes its
// parameter slots and feeds it stereo blocks of at most HVProcessor::block frames.
//
// Threads: `prepare` runs where the processor is made; `process` on the audio render or export
// thread. Parameter slots are written whole from the building thread while the render thread may
// read them; the meter slots are raised by the render thread and read and lowered by the main
// thread. Both are relaxed atomics: a reader sees an old or a new value, never a torn one.
//
// Writing a kernel file in src/audio/kernels/: like every library, this one is a unity build
// (cmake/Tavrix.cmake), its .cpp files compiled sixteen at a time as one translation unit, in
// name order, so which files share a unit changes whenever one is added. Every file therefore
// keeps to three rules, whatever its neighbours are today:
//  - a name at file scope (in an unnamed namespace or `static`) is unique in the whole folder:
//    prefix it with the kernel's name, or make it a private member of the kernel class;
//  - no `#define` and no `using namespace` at file scope, since the next file would see them;
//  - include what the file uses: a header a neighbour happens to include is gone when the
//    batches shift;
//  - a member of the kernel class never has a type from an unnamed namespace (GCC's
//    -Wsubobject-linkage, an error in a batch): nest such a type in the class instead.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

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
    // Returns the meter and lowers it to `factor` times what was read (main thread), without a
    // lock: when the render thread raises it in between, the new peak stays.
    float takeDecayed(Meter m, float factor)
    {
        float seen = meters_[m].load(std::memory_order_relaxed);
        const float read = seen;
        meters_[m].compare_exchange_strong(seen, read * factor, std::memory_order_relaxed);
        return read;
    }

    // The processors' shape (audio_processor.h): prepare allocates, reset clears, setParameters
    // takes new values, process runs.
    //
    // Stores the rate (setSampleRate), sizes the kernel for it and clears the running state
    // (reset): a prepared kernel sounds the same as a fresh one, whatever it played before. A kernel
    // that allocates its buffers or derives something from the rate overrides it in that order:
    // setSampleRate(sampleRate) first, so that sampleRate() returns the new rate, reset() last (or
    // its base's prepare last, when nothing before it reads sampleRate()).
    virtual void prepare(double sampleRate, int maxFrames);
    // Clears the running state (delay lines, filter memories, envelopes, oscillator phases, glides,
    // noise seeds) back to where a freshly prepared kernel starts. Parameters, what is designed
    // from them and state the user keeps (a learned profile) stay. Never allocates: it may run on
    // the render thread between blocks.
    virtual void reset();
    // Parameter slot `changed` holds a new value that the following process() calls use
    // (building thread).
    virtual void setParameters(int changed);
    // One stereo block in place, at most maxFrames frames (render thread).
    virtual void process(float* left, float* right, int frames);
    // How many frames late the kernel's output is at the current settings: the delay at which a
    // click comes out (for the pitch kernels, the onset of a sung note). Constant while the
    // parameters are, so that an export can take it off.
    virtual int latencySamples() const { return 0; }
    virtual std::optional<std::vector<float>> saveState() const { return std::nullopt; }
    virtual void loadState(const std::vector<float>& state);

private:
    int paramCount_;
    std::unique_ptr<std::atomic<float>[]> params_;
    std::array<std::atomic<float>, 4> meters_ {};
    double sampleRate_ = 48000;
    bool bypass_ = false;
};

} // namespace tx
