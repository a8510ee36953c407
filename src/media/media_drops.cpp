#include "media/media_drops.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "media/camera_video.h"
#include "media/import_run.h"
#include "model/error_log.h"
#include "platform/sys/scheduler.h"

#include <QDir>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tx {

namespace {

const QString uriList = QStringLiteral("text/uri-list");

// The item's file, cleaned; none when the item names no local file.
std::optional<QUrl> fileUrl(const DroppedItem& item)
{
    const QUrl url = QUrl::fromEncoded(item.data);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

// The form in which dropped files and media items are compared.
QUrl standardized(const QUrl& url)
{
    return url.isLocalFile() ? QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())) : url;
}

// Places the items one after another from *cursor on, as one step, moving it past each. Main
// thread.
void placeAll(
    EditorModel& model, const QList<MediaItem>& items, std::optional<int> trackIndex, double& cursor)
{
    if (items.isEmpty())
        return;
    const bool onTrack = trackIndex && *trackIndex >= 0 && *trackIndex < model.project().tracks.size();
    showRefusal(model, model.placeAll(items, onTrack ? trackIndex : std::nullopt, cursor));
    for (const MediaItem& item : items)
        cursor += item.duration;
}

} // namespace

QList<DroppedItem> DroppedItem::fromMimeData(const QMimeData& mime)
{
    QList<DroppedItem> items;
    if (!mime.hasFormat(uriList))
        return items;
    // One URI a line; lines starting with '#' are comments.
    for (const QByteArray& line : mime.data(uriList).split('\n')) {
        const QByteArray entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith('#'))
            items.append(DroppedItem {entry});
    }
    return items;
}

void loadFileURLs(Scheduler& scheduler, ErrorLog& log, const QList<DroppedItem>& items, FileUrlsReady done)
{
    if (items.isEmpty())
        return;
    QList<QUrl> urls;
    for (const DroppedItem& item : items) {
        if (auto url = fileUrl(item))
            urls.append(*url);
        else
            log.note(QStringLiteral("drop"), QStringLiteral("a dropped item had no readable file URL"),
                QString::fromUtf8(item.data));
    }
    scheduler.post([urls = std::move(urls), done = std::move(done)] { done(urls); });
}

bool dropFiles(EditorModel& model, const QList<DroppedItem>& items, std::optional<int> trackIndex, double at)
{
    if (items.isEmpty())
        return false;
    // Shared by the items placed at once and those placed after their import (or conversion).
    auto cursor = std::make_shared<double>(at > 0 ? at : 0); // NaN compares false: 0
    QPointer<EditorModel> target(&model);
    loadFileURLs(
        model.scheduler(), model.log(), items, [target, trackIndex, cursor](const QList<QUrl>& urls) {
            if (!target)
                return;
            EditorModel& m = *target;
            if (urls.isEmpty()) {
                m.setStatus(QStringLiteral("Couldn't read the dropped file."));
                return;
            }
            QList<MediaItem> known;
            QList<QUrl> fresh;
            for (const QUrl& url : urls) {
                const auto& media = m.project().media;
                const auto found = std::find_if(media.begin(), media.end(),
                    [&](const MediaItem& item) { return standardized(item.url) == url; });
                if (found != media.end())
                    known.append(*found);
                else
                    fresh.append(url);
            }
            placeAll(m, known, trackIndex, *cursor);
            if (fresh.isEmpty() || !m.hooks().importMedia)
                return;
            m.hooks().importMedia(
                m, fresh, false, [target, trackIndex, cursor](const QList<MediaItem>& made) {
                    if (target)
                        placeAll(*target, made, trackIndex, *cursor);
                });
        });
    return true;
}

QStringList importableExtensions()
{
    // The import decides by extension; the same question asked of every extension the system's
    // type table knows for pictures, sound and movies gives the ones it takes, so the panel never
    // hides a file the import would read (a hidden file typed into the name field is dropped by
    // the panel without a word).
    QStringList out = CameraVideo::importExtensions();
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        QStringList names = type.allAncestors();
        names.prepend(type.name());
        const bool media = std::any_of(names.cbegin(), names.cend(), [](const QString& n) {
            return n.startsWith(u"image/") || n.startsWith(u"video/") || n.startsWith(u"audio/")
                || n == u"application/ogg";
        });
        if (!media)
            continue;
        for (const QString& suffix : type.suffixes()) {
            const QString ext = suffix.toLower();
            if (ext.contains(QLatin1Char('.')) || out.contains(ext))
                continue; // "tar.gz"-like suffixes are no extension the import reads
            const ImportRun::ContentType kind = ImportRun::contentType(QStringLiteral("f.") + ext);
            if (kind == ImportRun::ContentType::picture || kind == ImportRun::ContentType::audiovisual)
                out.append(ext);
        }
    }
    std::sort(out.begin() + CameraVideo::importExtensions().size(), out.end());
    return out;
}

FileDialogs::FileTypes mediaFileTypes()
{
    FileDialogs::FileTypes types;
    types.mimeTypes = {QStringLiteral("video/*"), QStringLiteral("audio/*"), QStringLiteral("image/*"),
        QStringLiteral("video/mp4"), QStringLiteral("video/quicktime"), QStringLiteral("image/x-dcraw")};
    // Both spellings: cameras write upper-case names ("MVI_0001.MP4", "DSC_0001.NEF") and the
    // panel's patterns may compare letter case.
    static const QStringList extensions = [] {
        QStringList both;
        for (const QString& ext : importableExtensions())
            both << ext << ext.toUpper();
        return both;
    }();
    types.extensions = extensions;
    return types;
}

void chooseMedia(EditorModel& model, const OpenFilesPanel& panel)
{
    if (!panel)
        return;
    FileDialogs::OpenPanel request;
    request.allowed = mediaFileTypes();
    request.message = QStringLiteral(
        "Choose video, audio, photos or camera RAW files (Canon CR2 / CR3, MP4, MOV, MTS, MXF\u2026)");
    const QList<QUrl> chosen = panel(request);
    if (chosen.isEmpty() || !model.hooks().importMedia)
        return;
    model.hooks().importMedia(model, chosen, true, {});
}

} // namespace tx
