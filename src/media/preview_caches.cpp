#include "media/preview_caches.h"

#include "editor/editor_document.h"
#include "media/camera_raw.h"
#include "media/video_thumbnails.h"
#include "media/waveform_pro.h"
#include "model/error_log.h"
#include "model/media_item.h"
#include "platform/sys/background_job.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace tx {
namespace {

// Main thread only, like every change of the caches.
quint64 nextWaveSerial()
{
    static quint64 last = 0;
    return ++last;
}

// A still picture decoded straight to at most maxSide pixels on its longest side.
std::optional<QImage> stillThumbnail(const QString& path, int maxSide)
{
    if (CameraRaw::isRaw(path))
        return CameraRaw::thumbnail(path, maxSide);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (std::max(image.width(), image.height()) > maxSide) // a reader that ignored the scaled size
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

PreviewCaches::PreviewCaches(EditorDocument& model)
    : PreviewCaches(model, Setup {})
{
}

PreviewCaches::PreviewCaches(EditorDocument& model, Setup setup)
    : model_(&model)
    , scheduler_(&model.scheduler())
    , setup_(setup)
    , pool_(std::make_unique<JobLane>(std::max(1, setup.threads)))
{
    if (!setup_.clock)
        setup_.clock = &Clock::system();
    watch_ = QObject::connect(&model, &EditorDocument::documentChanged, &model, [this] { catchUp(); });
}

PreviewCaches::~PreviewCaches()
{
    QObject::disconnect(watch_);
    *alive_ = false;
    pool_->clear();
    pool_->waitForDone();
}

void PreviewCaches::waitForWorkers()
{
    pool_->waitForDone();
}

void PreviewCaches::onMain(std::function<void()> fn)
{
    // Any thread. Runs on the main thread after the post; the caches or the model may be gone by
    // then.
    scheduler_->post([alive = alive_, fn = std::move(fn)] {
        if (*alive)
            fn();
    });
}

std::vector<double> PreviewCaches::thumbTimes(double duration)
{
    if (!std::isfinite(duration) || duration < 0)
        duration = 0;
    const double quarter = std::min(double(maxThumbs), std::trunc(duration * 0.25));
    const int n = std::min(maxThumbs, std::max(1, int(quarter) + 1));
    std::vector<double> times;
    for (int i = 0; i < n; ++i)
        times.push_back(std::round((i * duration / n + 0.05) * 600) / 600);
    return times;
}

void PreviewCaches::generateThumbs(const MediaItem& item)
{
    // One run per item at a time: the import asks right after the project change that already
    // started it.
    if (thumbCache_.contains(item.id) || thumbsRunning_.contains(item.id))
        return;
    if (!item.isImage && !item.hasVideo)
        return;
    const QUuid id = item.id;
    const QString path = item.url.toLocalFile();
    thumbsRunning_.insert(id);
    thumbsTried_.insert(id);
    auto store = [this, id](QList<QImage> images) {
        thumbsRunning_.remove(id);
        thumbCache_.insert(id, std::move(images));
        if (model_)
            model_->bumpMediaVersion();
    };
    if (item.isImage) {
        // Decoded here, off the main thread; a picture that cannot be read stores nothing, so a
        // later call tries again.
        pool_->start([this, id, path, store] {
            if (auto image = stillThumbnail(path, maxStillSide))
                onMain([store, image = std::move(*image)] { store({image}); });
            else
                onMain([this, id] { thumbsRunning_.remove(id); });
        });
        return;
    }
    const std::vector<double> times = thumbTimes(item.duration);
    pool_->start([this, path, times, store] {
        // A frame that cannot be made is left out.
        QList<QImage> images = VideoThumbnails::make(path, times, maxVideoThumb);
        onMain([store, images = std::move(images)] { store(images); });
    });
}

void PreviewCaches::generateWave(const MediaItem& item)
{
    if (waveCache_.contains(item.id))
        return;
    waveCache_.insert(item.id, WaveData());
    waveSerials_.insert(item.id, nextWaveSerial());
    const QUuid id = item.id;
    const QString path = item.url.toLocalFile();
    const QString name = item.name;
    auto store = [this, id](WaveData wave) {
        waveCache_.insert(id, std::move(wave));
        waveSerials_.insert(id, nextWaveSerial());
        if (model_)
            model_->bumpMediaVersion();
    };
    ErrorLog* log = model_ ? &model_->log() : nullptr;
    const Clock* clock = setup_.clock;
    pool_->start([this, path, name, store, log, clock] {
        if (auto hit = WaveformPro::cached(path)) {
            onMain([store, wave = std::move(*hit)] { store(wave); });
            return;
        }
        const double started = clock->now();
        // Partials are posted before the final store, so the entry only ever grows.
        WaveData wave = WaveformPro::read(
            path, [this, store](const WaveData& partial) { onMain([store, partial] { store(partial); }); },
            *clock);
        WaveformPro::save(wave, path);
        const double took = clock->now() - started;
        onMain([store, wave = std::move(wave)] { store(wave); });
        if (took > slowWaveRead && log)
            log->note(QStringLiteral("slow"),
                QStringLiteral("Reading the sound shape of %1 took %2 s")
                    .arg(name, QString::number(took, 'f', 1)),
                QString());
    });
}

QList<QImage> PreviewCaches::thumbs(const MediaItem& item) const
{
    return thumbCache_.value(item.id);
}

WaveData PreviewCaches::wave(const MediaItem& item) const
{
    return waveCache_.value(item.id);
}

void PreviewCaches::drop(const QUuid& id)
{
    thumbCache_.remove(id);
    thumbsTried_.remove(id);
    waveCache_.remove(id);
    waveSerials_.remove(id);
}

void PreviewCaches::catchUp()
{
    if (!model_)
        return;
    for (const MediaItem& item : model_->project().media) {
        if (!thumbsTried_.contains(item.id))
            generateThumbs(item);
        if (item.hasAudio)
            generateWave(item);
    }
}

} // namespace tx
