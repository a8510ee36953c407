#include "audio/kernels/convolution_kernel.h"

#include "audio/audio_io.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/ir_gen.h"
#include "model/brastock_error.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace tx {

namespace {
constexpr double debounceSeconds = 0.12;
constexpr int blockSize = 512;
constexpr double maxFileSeconds = 6;
constexpr int envelopePoints = 120;

// The impulse queue of the kernels on `clock`, made when the first of them needs it and joined
// when the last lets it go. Debounced builds are timed jobs read on the queue's clock, so kernels
// on another clock (a test's) get a queue of their own.
std::shared_ptr<SerialQueue> impulseQueue(const Clock& clock)
{
    static std::mutex lock;
    static std::map<const Clock*, std::weak_ptr<SerialQueue>> queues;
    std::lock_guard guard(lock);
    std::erase_if(queues, [](const auto& e) { return e.second.expired(); });
    std::weak_ptr<SerialQueue>& slot = queues[&clock];
    std::shared_ptr<SerialQueue> queue = slot.lock();
    if (!queue) {
        queue = std::make_shared<SerialQueue>("tx.impulse", &clock);
        slot = queue;
    }
    return queue;
}
} // namespace

FXSpec ConvolutionKernel::effectDef()
{
    FXSpec s = fxRow("conv", "Convolution Reverb", "Space & Width");
    s.summary = QStringLiteral("Real rooms, plates and halls by convolution — or load your own impulse");
    s.params = {
        FXParams::choice("room", "Space", IRGen::rooms(), 0),
        FXParams::pct("decay", "Decay", 25, 150, 100),
        FXParams::ms("pre", "Pre-Delay", 0, 250, 10, false),
        FXParams::hz("lo", "Low Cut", 20, 1000, 80),
        FXParams::hz("hi", "High Cut", 1000, 20000, 12000),
        FXParams::pct("width", "Width", 100),
        FXParams::pct("mix", "Mix", 25),
    };
    s.presets = {
        fxPreset("Vocal Room",
            {{"room", 0}, {"decay", 100}, {"pre", 15}, {"lo", 150}, {"hi", 11000}, {"width", 100},
                {"mix", 20}}),
        fxPreset("Tight Booth",
            {{"room", 1}, {"decay", 100}, {"pre", 0}, {"lo", 120}, {"hi", 10000}, {"width", 70},
                {"mix", 15}}),
        fxPreset("Bright Plate",
            {{"room", 2}, {"decay", 90}, {"pre", 20}, {"lo", 200}, {"hi", 16000}, {"width", 100},
                {"mix", 22}}),
        fxPreset("Concert Hall",
            {{"room", 3}, {"decay", 100}, {"pre", 30}, {"lo", 100}, {"hi", 9000}, {"width", 100},
                {"mix", 28}}),
        fxPreset("Cathedral",
            {{"room", 4}, {"decay", 110}, {"pre", 40}, {"lo", 120}, {"hi", 7000}, {"width", 100},
                {"mix", 30}}),
        fxPreset("Spring Tank",
            {{"room", 6}, {"decay", 100}, {"pre", 0}, {"lo", 250}, {"hi", 6000}, {"width", 60}, {"mix", 30}}),
    };
    s.make = [](int count) { return std::make_unique<ConvolutionKernel>(count); };
    return s;
}

ConvolutionKernel::ConvolutionKernel(int paramCount)
    : ConvolutionKernel(paramCount, Clock::system(), Scheduler::main())
{
}

ConvolutionKernel::ConvolutionKernel(int paramCount, const Clock& clock, Scheduler& mainThread)
    : FXKernel(paramCount)
    , clock_(clock)
    , mainThread_(mainThread)
    , shown_(std::make_shared<Shown>())
    , pre_(8)
    , queue_(impulseQueue(clock))
{
}

// Behind every job this kernel queued; the engines are freed afterwards, off the render thread.
ConvolutionKernel::~ConvolutionKernel()
{
    queue_->sync([this] { *alive_ = false; });
}

void ConvolutionKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    queue_->sync([&] {
        ++generation_; // a debounced build still waiting is superseded by this one
        build();
    });
    pre_ = DelayLine(int(sampleRate * 0.3));
    lastLo_ = lastHi_ = -1;
    reset();
}

void ConvolutionKernel::reset()
{
    // Until the next block, parameter changes build at once again, as after prepare.
    started_.store(false, std::memory_order_relaxed);
    if (engine_)
        engine_->reset();
    pre_.clear();
    for (BQ* f : {&hpL_, &hpR_, &lpL_, &lpR_})
        f->reset();
}

void ConvolutionKernel::setSampleRate(double sr)
{
    queue_->sync([&] { FXKernel::setSampleRate(sr); });
}

void ConvolutionKernel::setParameters(int i)
{
    if (i != room && i != decay)
        return;
    // Until the first block plays, the engine for the current values is built now, so playback
    // and exports never start with the impulse of earlier values.
    if (!started_.load(std::memory_order_relaxed)) {
        queue_->sync([this] {
            ++generation_;
            build();
        });
        return;
    }
    scheduleBuild();
}

void ConvolutionKernel::rebuild()
{
    scheduleBuild();
}

void ConvolutionKernel::scheduleBuild()
{
    // The debounce time is taken here, on the caller's clock reading, so that it does not depend
    // on when the worker gets to the job.
    const double due = clock_.now() + debounceSeconds;
    queue_->async([this, due] {
        const unsigned long g = ++generation_;
        queue_->asyncAt(due, [this, alive = alive_, g] {
            if (*alive && generation_ == g)
                build();
        });
    });
}

void ConvolutionKernel::waitForBuilder()
{
    queue_->sync([] {});
}

QString ConvolutionKernel::customPath()
{
    QString path;
    queue_->sync([&] { path = customPath_; });
    return path;
}

void ConvolutionKernel::build()
{
    const double sr = sampleRate();
    const auto space = int(std::lround(p(room)));
    const float scale = p(decay) / 100;
    if (space < customRoom || !customL_) {
        auto [l, r] = IRGen::make(space < customRoom ? space : 0, scale, sr);
        install(l, r);
        return;
    }
    std::vector<float> l = *customL_;
    std::vector<float> r = customR_ ? *customR_ : l;
    if (scale < 0.999f) {
        // Shortened to the Decay share of its length, with a linear fade over the last 50 ms at
        // most; a longer Decay never lengthens the file.
        const std::size_t keep = std::size_t(std::max(64, int(scale * float(l.size()))));
        for (auto* c : {&l, &r}) {
            c->resize(std::min(c->size(), keep));
            const std::size_t k = c->size();
            const std::size_t f = std::min(k / 2, std::size_t(sr * 0.05));
            for (std::size_t j = 0; j < f; ++j)
                (*c)[k - 1 - j] *= float(j) / float(f);
        }
    }
    install(l, r);
}

void ConvolutionKernel::lockEngines()
{
    while (engineLock_.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

void ConvolutionKernel::install(const std::vector<float>& left, const std::vector<float>& right)
{
    std::unique_ptr<ConvEngine> engine = ConvEngine::make(left, right, blockSize);
    if (!engine)
        return;
    std::vector<float> envelope = IRGen::envelope(left, right, envelopePoints);
    const double seconds = double(std::max(left.size(), right.size())) / sampleRate();

    // Engines the render thread let go of, and a pending one it never took, are freed here when
    // these go out of scope, outside the lock.
    std::array<std::unique_ptr<ConvEngine>, retiredCapacity> released;
    std::unique_ptr<ConvEngine> untaken;
    lockEngines();
    for (std::size_t i = 0; i < retiredCount_; ++i)
        released[i] = std::move(retired_[i]);
    retiredCount_ = 0;
    untaken = std::move(pending_);
    pending_ = std::move(engine);
    unlockEngines();

    mainThread_.post([weak = std::weak_ptr<Shown>(shown_), envelope = std::move(envelope), seconds] {
        const std::shared_ptr<Shown> shown = weak.lock();
        if (!shown)
            return; // the kernel is gone
        shown->envelope = envelope;
        shown->irSeconds = seconds;
        if (shown->onEnvelope)
            shown->onEnvelope();
    });
}

void ConvolutionKernel::loadCustomIR(const QString& path)
{
    double sr = 0;
    queue_->sync([&] { sr = sampleRate(); });
    const std::shared_ptr<AudioIO::Decoded> decoded = AudioIO::decode(path, sr);
    const auto n
        = std::size_t(std::min<std::int64_t>(decoded->frameCount(), std::int64_t(sr * maxFileSeconds)));
    if (n < 17)
        throw BrastockError(QStringLiteral("That file is too short to be an impulse response."));
    const float* c0 = decoded->channels()[0];
    std::vector<float> left(c0, c0 + n);
    std::vector<float> right = left;
    if (decoded->channelCount() >= 2)
        right.assign(decoded->channels()[1], decoded->channels()[1] + n);
    IRGen::normalize(left, right);
    queue_->sync([&] {
        customL_ = std::move(left);
        customR_ = std::move(right);
        customPath_ = path;
    });
}

void ConvolutionKernel::loadCustomIRInBackground(
    const QString& path, std::function<void(std::optional<QString>)> done)
{
    queue_->async([this, path, done = std::move(done)] {
        std::optional<QString> error;
        try {
            loadCustomIR(path);
        } catch (const BrastockError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        mainThread_.post([weak = std::weak_ptr<Shown>(shown_), done, error] {
            if (weak.lock() && done)
                done(error);
        });
    });
}

void ConvolutionKernel::process(float* left, float* right, int frames)
{
    if (!started_.load(std::memory_order_relaxed))
        started_.store(true, std::memory_order_relaxed);

    // Take a new engine over only when the lock is free and the one it replaces can be parked
    // without allocating; otherwise a later block does it. Nothing is freed here.
    if (!engineLock_.test_and_set(std::memory_order_acquire)) {
        if (pending_ && (!engine_ || retiredCount_ < retiredCapacity)) {
            if (engine_)
                retired_[retiredCount_++] = std::move(engine_);
            engine_ = std::move(pending_);
        }
        unlockEngines();
    }
    if (!engine_)
        return;

    const double sr = sampleRate();
    const float loHz = p(lo);
    if (loHz != lastLo_) {
        lastLo_ = loHz;
        hpL_.set(BQ::Kind::highpass, loHz, 0.7, 0, sr);
        hpR_ = hpL_;
    }
    const float hiHz = p(hi);
    if (hiHz != lastHi_) {
        lastHi_ = hiHz;
        lpL_.set(BQ::Kind::lowpass, hiHz, 0.7, 0, sr);
        lpR_ = lpL_;
    }
    const float d = float(sr) * (p(pre) * 0.001f);
    const float w = p(width) / 100;
    const float m = p(mix) / 100;
    const float dry = 1 - m;
    ConvEngine& e = *engine_;
    for (int i = 0; i < frames; ++i) {
        float x = (left[i] + right[i]) * 0.5f;
        pre_.write(x);
        if (d >= 1)
            x = pre_.read(d);
        float yL = 0, yR = 0;
        e.process(x, yL, yR);
        yL = lpL_.run(hpL_.run(yL));
        yR = lpR_.run(hpR_.run(yR));
        const float mid = (yL + yR) * 0.5f;
        const float side = (yL - yR) * 0.5f * w;
        left[i] = (mid + side) * m + left[i] * dry;
        right[i] = (mid - side) * m + right[i] * dry;
    }
}

} // namespace tx
