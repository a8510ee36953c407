#include "media/media_drops.h"

#include "editor/editor_model.h"
#include "media/camera_video.h"
#include "model/error_log.h"
#include "platform/sys/scheduler.h"

#include <QDir>
#include <QMimeData>
#include <QPointer>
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

// Places the items one after another from *cursor on, moving it past each. Main thread.
void placeAll(
    EditorModel& model, const QList<MediaItem>& items, std::optional<int> trackIndex, double& cursor)
{
    for (const MediaItem& item : items) {
        if (trackIndex && *trackIndex >= 0 && *trackIndex < model.project().tracks.size())
            model.place(item, *trackIndex, cursor);
        else
            model.placeOnNewTrack(item, model.dropStart(item, cursor));
        cursor += item.duration;
    }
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

FileDialogs::FileTypes mediaFileTypes()
{
    FileDialogs::FileTypes types;
    types.mimeTypes = {QStringLiteral("video/*"), QStringLiteral("audio/*"), QStringLiteral("image/*"),
        QStringLiteral("video/mp4"), QStringLiteral("video/quicktime"), QStringLiteral("image/x-dcraw")};
    types.extensions = CameraVideo::importExtensions();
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
