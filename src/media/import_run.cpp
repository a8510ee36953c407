#include "media/import_run.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "media/animated_images.h"
#include "media/asset_cache.h"
#include "media/camera_raw.h"
#include "media/container_check.h"
#include "media/folder_expansion.h"
#include "media/media_placing.h"
#include "model/watchdog.h"
#include "platform/media/asset.h"
#include "platform/sys/background_job.h"
#include "platform/sys/scheduler.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tx {

namespace {

// Extensions answered without the MIME database, so the answer does not depend on what the
// system has installed. Camera formats, raw stills and animated pictures are claimed earlier.
const QStringList pictureExtensions {"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp", "heic",
    "heif", "avif", "tga", "psd", "ico", "jp2", "exr", "hdr", "apng"};
const QStringList audiovisualExtensions {"mp4", "mov", "m4v", "qt", "mp3", "wav", "aif", "aiff", "aifc",
    "m4a", "aac", "flac", "ogg", "oga", "opus", "caf", "wma", "mka", "ac3", "amr"};

} // namespace

ImportRun::ContentType ImportRun::contentType(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext.isEmpty())
        return ContentType::none;
    if (pictureExtensions.contains(ext))
        return ContentType::picture;
    if (audiovisualExtensions.contains(ext))
        return ContentType::audiovisual;
    const QMimeType type
        = QMimeDatabase().mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return ContentType::dynamic;
    QStringList names = type.allAncestors();
    names.prepend(type.name());
    for (const QString& name : names) {
        if (name.startsWith(u"image/"))
            return ContentType::picture;
        if (name.startsWith(u"video/") || name.startsWith(u"audio/") || name == u"application/ogg")
            return ContentType::audiovisual;
    }
    return ContentType::other;
}

ImportRun::Probe ImportRun::probe(const QString& path)
{
    Probe out;
    const auto asset = AssetCache::asset(path);
    if (!asset->load()) {
        // The converter would read what the in-process reader refused: asked of the container.
        out.refusedContainer = ContainerCheck::check(path).verdict == ContainerCheck::Verdict::refused;
        return out;
    }
    out.loaded = true;
    out.duration = asset->duration().seconds();
    const auto video = asset->tracks(MediaType::video);
    out.videoTracks = int(video.size());
    out.audioTracks = int(asset->tracks(MediaType::audio).size());
    if (!video.empty()) {
        const AssetTrack& first = video.front();
        const AVCodecDescriptor* codec = avcodec_descriptor_get_by_name(first.codecName.toUtf8().constData());
        out.playable = codec && avcodec_find_decoder(codec->id);
        if (first.naturalSize.width() > 0 && first.naturalSize.height() > 0) {
            const ImageRect turned = first.preferredTransform.mapRect(
                ImageRect {0, 0, first.naturalSize.width(), first.naturalSize.height()});
            out.displaySize = QSizeF(std::abs(turned.width), std::abs(turned.height));
        }
    }
    return out;
}

void ImportRun::start(MediaIngest& ingest, std::weak_ptr<int> alive, EditorModel& model,
    const QList<QUrl>& urls, bool placeOnTimeline, MediaIngest::Then then, std::function<void()> finished)
{
    auto run = std::make_shared<ImportRun>(ingest, std::move(alive), model, placeOnTimeline, std::move(then));
    run->finished_ = std::move(finished);
    run->convertedFolder_ = QDir::cleanPath(ingest.convertedFolder());
    // The run begins from the event loop, so nothing of it happens inside the caller's call.
    ingest.scheduler().post([run, urls] {
        if (run->alive_.expired())
            return;
        run->files_ = expandFolders(urls);
        run->next();
    });
}

ImportRun::ImportRun(MediaIngest& ingest, std::weak_ptr<int> alive, EditorModel& model, bool placeOnTimeline,
    MediaIngest::Then then)
    : ingest_(ingest)
    , alive_(std::move(alive))
    , model_(model)
    , place_(placeOnTimeline)
    , then_(std::move(then))
{
    if (auto busy = alive_.lock())
        ++*busy;
}

void ImportRun::next()
{
    while (index_ < files_.size()) {
        if (!classify(files_[index_]))
            return; // a probe is out; it calls next() when it is back
        ++index_;
    }
    finish();
}

bool ImportRun::classify(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // Only a regular file (or a link to one) is ever opened or converted: opening a FIFO waits
    // for a writer that may never come, here on the main thread or in the converter's child, and
    // a device never ends. Asked of the file system without opening; a missing file goes on and
    // fails where it is read.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        problem(url, QStringLiteral("this isn't a regular file."));
        return true;
    }
    if (CameraRaw::isRaw(path)) {
        if (const auto size = CameraRaw::size(path)) {
            MediaItem m = item(url);
            m.duration = 5.0;
            m.hasVideo = true;
            m.isImage = true;
            m.size = {size->width(), size->height()};
            items_.append(m);
        } else {
            problem(url,
                QStringLiteral("this computer's RAW engine can't read it. (A brand-new camera may need a "
                               "system update.)"));
        }
        return true;
    }
    if (CameraVideo::isCanonRaw(path)) {
        if (!problems_.contains(CameraVideo::crmHelp))
            problems_.append(CameraVideo::crmHelp);
        return true;
    }
    if (CameraVideo::needsConversion(path)) {
        convert(url);
        return true;
    }
    const ContentType type = contentType(path);
    if (type == ContentType::picture) {
        if (AnimatedImages::isAnimated(path)) {
            if (const auto info = AnimatedImages::info(path)) {
                MediaItem m = item(url);
                // One pass at its own pace; a still picture's five seconds only when it states none.
                m.duration = std::isfinite(info->duration) && info->duration > 0 ? info->duration : 5.0;
                m.hasVideo = true;
                m.isImage = true;
                m.size = {double(info->size.width()), double(info->size.height())};
                m.animated = true;
                items_.append(m);
                return true;
            }
        }
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QSize size = reader.size();
        if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            size.transpose();
        if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
            problem(url, QStringLiteral("the picture couldn't be opened. It may be damaged."));
            return true;
        }
        MediaItem m = item(url);
        m.duration = 5.0;
        m.hasVideo = true;
        m.isImage = true;
        m.size = {double(size.width()), double(size.height())};
        items_.append(m);
        return true;
    }
    if (type == ContentType::other) {
        problem(url, QStringLiteral("this isn't a video, audio or picture file."));
        return true;
    }
    // A movie or a sound: probed off the main thread, one file at a time.
    Scheduler& scheduler = ingest_.scheduler();
    // Nothing is taken once the ingest is gone: the model may be too.
    BackgroundJobs::shared().run([path] { return probe(path); }, scheduler, JobGuard(alive_),
        [self = shared_from_this(), url](const Probe& found) {
            self->takeProbe(url, found);
            ++self->index_;
            self->next();
        });
    return false;
}

void ImportRun::takeProbe(const QUrl& url, const Probe& p)
{
    if (p.refusedContainer) {
        problem(url, ContainerCheck::refusedReason());
        return;
    }
    if (!p.loaded || !std::isfinite(p.duration) || !(p.duration > 0)) {
        convert(url);
        return;
    }
    MediaItem m = item(url);
    m.duration = p.duration;
    if (p.videoTracks > 0) {
        if (!p.playable) {
            convert(url);
            return;
        }
        m.hasVideo = true;
        m.hasAudio = p.audioTracks > 0;
        const QSizeF size = p.displaySize.value_or(QSizeF(1920, 1080));
        m.size = {size.width(), size.height()};
        items_.append(m);
        return;
    }
    if (p.audioTracks > 0) {
        m.hasVideo = false;
        m.hasAudio = true;
        m.size = {1920, 1080};
        items_.append(m);
        return;
    }
    convert(url);
}

void ImportRun::convert(const QUrl& url)
{
    // The folder plus "/", so a sibling such as "Tavrix Converted 2" is not inside it.
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (path.startsWith(convertedFolder_ + QLatin1Char('/'))) {
        problem(url, QStringLiteral("the converted copy still won't play on this computer."));
        return;
    }
    toConvert_.append(url);
}

void ImportRun::problem(const QUrl& url, const QString& reason)
{
    problems_.append(url.fileName() + QStringLiteral(": ") + reason);
}

MediaItem ImportRun::item(const QUrl& url) const
{
    MediaItem m;
    m.id = QUuid::createUuid();
    m.url = url;
    m.name = QFileInfo(url.fileName()).completeBaseName();
    m.hasVideo = false;
    m.hasAudio = false;
    m.isImage = false;
    return m;
}

void ImportRun::finish()
{
    const auto busy = alive_.lock();
    if (!busy)
        return;
    --*busy;
    if (!toConvert_.isEmpty())
        ingest_.startConversions(model_, toConvert_, place_, then_);
    const MainActivity activity("importing media");
    if (!items_.isEmpty()) {
        const auto n = items_.size();
        model_.setStatus(QStringLiteral("Imported %1 file%2.").arg(n).arg(n == 1 ? "" : "s"));
        // A completion adds the items itself, in the one step of what it does with them (a drop
        // places them where they were dropped), and says so; what it leaves out is added here.
        if (then_)
            then_(items_);
        QList<MediaItem> missing;
        for (const MediaItem& m : std::as_const(items_))
            if (!model_.project().mediaItem(m.id))
                missing.append(m);
        // One step, "Import media", also when the same change puts the items on the timeline.
        std::optional<QUuid> last;
        const EditResult imported = missing.isEmpty()
            ? EditResult::unchanged()
            : model_.edit(
                QStringLiteral("Import media"), place_ ? unlockedTracks() : noTracks(), [&](Project& p) {
                    p.media += missing;
                    if (place_)
                        last = appendInto(p, missing);
                });
        if (imported.changed)
            showAppended(model_, last);
        const EditorHooks& hooks = model_.hooks();
        for (const MediaItem& m : items_) {
            if (hooks.generateThumbs)
                hooks.generateThumbs(model_, m);
            if (m.hasAudio && hooks.generateWave)
                hooks.generateWave(model_, m);
        }
    }
    if (!problems_.isEmpty())
        model_.alert(problems_.size() == 1 ? QStringLiteral("A file couldn't be imported")
                                           : QStringLiteral("Some files couldn't be imported"),
            problems_.join(QStringLiteral("\n\n")));
    if (finished_)
        finished_();
}

} // namespace tx
