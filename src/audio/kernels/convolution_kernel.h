// "Convolution Reverb": the signal's mid convolved with the stereo impulse of one of seven
// synthetic spaces or of a loaded impulse file, then low and high cut, width and mix.
//
// Impulses are built off the render thread on the impulse queue, one serial queue that every
// convolution kernel on the same clock shares (one worker thread however many reverbs play):
// synchronously in `prepare` and for every Space or Decay change that arrives before the first block after
// `prepare`, otherwise debounced (one build 0.12 s after the last change). A built engine waits in
// `pending` until the render thread takes it over through a lock it only ever tries; the engine it
// replaces is parked in `retired` and freed by the next build, never on the render thread.
// The display envelope is published on the main thread.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/conv_engine.h"
#include "model/serial_queue.h"

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class Clock;
class Scheduler;

class ConvolutionKernel : public FXKernel {
public:
    enum Param { room, decay, pre, lo, hi, width, mix };
    // "Space" value that plays the loaded impulse file.
    static constexpr int customRoom = 7;
    static FXSpec effectDef();

    explicit ConvolutionKernel(int paramCount);
    // Debounce times read `clock`; envelope updates are posted to `mainThread`. Both must outlive
    // the kernel.
    ConvolutionKernel(int paramCount, const Clock& clock, Scheduler& mainThread);
    // Waits for the jobs it already queued on the builder queue; a debounced build still waiting
    // is dropped. Then frees the engines.
    ~ConvolutionKernel() override;

    // On the builder queue, so that a build running there reads one rate throughout.
    void setSampleRate(double sr) override;
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void setParameters(int changed) override;
    void process(float* left, float* right, int frames) override;

    // Decodes an impulse file at the kernel's rate, keeps at most its first 6 s, normalised
    // (a mono file gives the same left and right impulse). Blocks while it reads: call it from a
    // worker thread, never the main or render thread. Throws BrastockError; on failure the loaded
    // impulse stays as it was. Does not rebuild: select customRoom and call rebuild().
    void loadCustomIR(const QString& path);
    // The same on the builder queue, for callers on the main thread: `done` runs on the main
    // thread with the error message, or none when the file was loaded; not at all once the kernel
    // is gone.
    void loadCustomIRInBackground(const QString& path, std::function<void(std::optional<QString>)> done);
    // A debounced build from the current parameters.
    void rebuild();
    // Path of the loaded impulse file; empty when none.
    QString customPath();
    // Waits until every job already on the builder queue has run, debounced builds due by now
    // included.
    void waitForBuilder();

    // Main thread: the installed impulse's display envelope (120 points in [0, 1]) and length.
    const std::vector<float>& envelope() const { return shown_->envelope; }
    double irSeconds() const { return shown_->irSeconds; }
    // Called on the main thread after envelope() and irSeconds() change.
    void setOnEnvelope(std::function<void()> fn) { shown_->onEnvelope = std::move(fn); }

private:
    struct Shown {
        std::vector<float> envelope;
        double irSeconds = 0;
        std::function<void()> onEnvelope;
    };
    static constexpr std::size_t retiredCapacity = 16;

    void scheduleBuild();
    void build(); // builder queue
    void install(const std::vector<float>& left, const std::vector<float>& right); // builder queue
    void lockEngines();
    void unlockEngines() { engineLock_.clear(std::memory_order_release); }

    const Clock& clock_;
    Scheduler& mainThread_;
    // Guards engine_, pending_ and retired_: the builder spins on it for a few pointer moves,
    // the render thread only tries it.
    std::atomic_flag engineLock_;
    std::unique_ptr<ConvEngine> engine_; // render thread's
    std::unique_ptr<ConvEngine> pending_;
    std::array<std::unique_ptr<ConvEngine>, retiredCapacity> retired_;
    std::size_t retiredCount_ = 0;
    // False from prepare or reset until the first block: changes until then build synchronously.
    std::atomic<bool> started_ {false};

    // Builder queue only. alive_ is false once the kernel is going: a debounced build that falls
    // due afterwards finds it so and does nothing (it holds the flag, not the kernel).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    unsigned long generation_ = 0;
    std::optional<std::vector<float>> customL_, customR_;
    QString customPath_;

    std::shared_ptr<Shown> shown_; // main thread; posted updates hold it weakly

    // Render thread.
    DelayLine pre_;
    BQ hpL_, hpR_, lpL_, lpR_;
    float lastLo_ = -1, lastHi_ = -1;

    // Shared with the other convolution kernels on the clock.
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace tx
