#include "media/animated_images.h"

#include "media/animated_decoder.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace tx {

namespace {

// Frame tables and decoded frames of every file read so far, under one lock.
struct Store {
    struct Entry {
        QString key; // path + "#" + frame index
        Image image;
        qint64 bytes = 0;
    };

    std::mutex lock;
    QHash<QString, std::shared_ptr<const AnimatedImages::Anim>> tables;
    std::list<Entry> frames; // most recently used first
    QHash<QString, std::list<Entry>::iterator> byKey;
    qint64 bytes = 0;
    qint64 budget = AnimatedImages::defaultByteBudget;

    // Lock held. Keeps the frame (replacing an equal one decoded meanwhile) and trims to budget.
    void put(const QString& key, Image image, qint64 size)
    {
        if (const auto it = byKey.find(key); it != byKey.end()) {
            bytes -= (*it)->bytes;
            frames.erase(*it);
            byKey.erase(it);
        }
        frames.push_front(Entry {key, std::move(image), size});
        byKey.insert(key, frames.begin());
        bytes += size;
        trim();
    }
    void trim()
    {
        while (bytes > budget && !frames.empty()) {
            bytes -= frames.back().bytes;
            byKey.remove(frames.back().key);
            frames.pop_back();
        }
    }
    std::optional<Image> get(const QString& key)
    {
        const auto it = byKey.find(key);
        if (it == byKey.end())
            return std::nullopt;
        frames.splice(frames.begin(), frames, *it);
        return (*it)->image;
    }
};

Store& store()
{
    static Store s;
    return s;
}

QString frameKey(const QString& path, int index)
{
    return path + u'#' + QString::number(index);
}

// A rendering image sharing the decoded pixels.
Image imageOf(const QImage& frame)
{
    auto pixels = std::make_shared<const QImage>(frame);
    return Image::fromBgra(
        pixels, pixels->constBits(), pixels->width(), pixels->height(), int(pixels->bytesPerLine()));
}

double playedDelay(std::optional<double> stated)
{
    if (!stated || !std::isfinite(*stated) || *stated < AnimatedImages::shortestDelay)
        return AnimatedImages::defaultDelay;
    return *stated;
}

// Decodes the frames from `first` on into the store, as many as a quarter of the budget holds
// (at least one). Frames before `first` are decoded and dropped: each is composed on the last.
// Returns frame `first`, which a budget smaller than one frame does not keep.
std::optional<Image> decodeFrom(const QString& path, int first)
{
    Store& s = store();
    qint64 window;
    {
        const std::lock_guard guard(s.lock);
        window = std::max<qint64>(1, s.budget / 4);
    }
    int index = 0;
    qint64 taken = 0;
    std::optional<Image> wanted;
    AnimatedDecoder::read(path, AnimatedImages::maxFrames, [&](const QImage& frame, std::optional<double>) {
        const int i = index++;
        if (i < first)
            return true;
        const qint64 size = frame.sizeInBytes();
        if (i > first && taken + size > window)
            return false;
        taken += size;
        Image image = imageOf(frame);
        if (i == first)
            wanted = image;
        const std::lock_guard guard(s.lock);
        s.put(frameKey(path, i), std::move(image), size);
        return true;
    });
    return wanted;
}

} // namespace

bool AnimatedImages::isAnimated(const QString& path)
{
    return AnimatedDecoder::count(path, 2) > 1;
}

std::shared_ptr<const AnimatedImages::Anim> AnimatedImages::load(const QString& path)
{
    Store& s = store();
    {
        const std::lock_guard guard(s.lock);
        if (auto hit = s.tables.value(path))
            return hit;
    }
    if (AnimatedDecoder::count(path, 2) < 2)
        return nullptr; // a still picture, or none
    auto anim = std::make_shared<Anim>();
    qint64 window;
    {
        const std::lock_guard guard(s.lock);
        window = std::max<qint64>(1, s.budget / 4);
    }
    qint64 kept = 0;
    AnimatedDecoder::read(path, maxFrames, [&](const QImage& frame, std::optional<double> delay) {
        const int index = anim->frameCount();
        if (index == 0)
            anim->size = frame.size();
        anim->times.push_back(anim->total);
        anim->total += playedDelay(delay);
        // The opening frames stay decoded while they fit; the rest are decoded when shown.
        if (kept + frame.sizeInBytes() <= window) {
            kept += frame.sizeInBytes();
            Image image = imageOf(frame);
            const std::lock_guard guard(s.lock);
            s.put(frameKey(path, index), std::move(image), frame.sizeInBytes());
        }
        return true;
    });
    if (anim->times.empty())
        return nullptr;
    const std::lock_guard guard(s.lock);
    s.tables.insert(path, anim);
    return anim;
}

std::optional<AnimatedImages::Info> AnimatedImages::info(const QString& path)
{
    const auto anim = load(path);
    if (!anim)
        return std::nullopt;
    return Info {anim->size, anim->total, anim->frameCount()};
}

std::optional<double> AnimatedImages::position(double total, double local, const QString& mode, double speed)
{
    if (!(total > 0))
        return std::nullopt;
    const double rate = std::isfinite(speed) ? std::max(speed, slowestSpeed) : 1.0;
    double t = rate * local;
    if (!std::isfinite(t) || t < 0)
        t = 0;
    if (mode == QLatin1String("once"))
        return t >= total ? std::nullopt : std::optional<double>(t);
    if (mode == QLatin1String("hold"))
        return std::min(t, total - endGuard);
    if (mode == QLatin1String("pingpong")) {
        const double q = std::fmod(t, 2 * total);
        return q < total ? q : 2 * total - q - endGuard;
    }
    return std::fmod(t, total);
}

int AnimatedImages::indexAt(const std::vector<double>& times, double p)
{
    const auto after = std::upper_bound(times.begin(), times.end(), p);
    return after == times.begin() ? 0 : int(after - times.begin()) - 1;
}

std::optional<Image> AnimatedImages::frame(
    const QString& path, double local, const QString& mode, double speed)
{
    const auto anim = load(path);
    if (!anim)
        return std::nullopt;
    const auto p = position(anim->total, local, mode, speed);
    if (!p)
        return std::nullopt;
    const int index = indexAt(anim->times, *p);
    const QString key = frameKey(path, index);
    Store& s = store();
    {
        const std::lock_guard guard(s.lock);
        if (auto hit = s.get(key))
            return hit;
    }
    // None only when the file changed or broke since its table was read.
    return decodeFrom(path, index);
}

void AnimatedImages::setByteBudget(qint64 bytes)
{
    Store& s = store();
    const std::lock_guard guard(s.lock);
    s.budget = std::max<qint64>(0, bytes);
    s.trim();
}

qint64 AnimatedImages::cachedBytes()
{
    Store& s = store();
    const std::lock_guard guard(s.lock);
    return s.bytes;
}

} // namespace tx
