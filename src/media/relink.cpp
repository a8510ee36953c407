/*
 * Points media items at new files after the user picks one of them in an open panel. The new
 * locations are first collected by position in the media list, while offline marks and old
 * previews are cleared, and are then written in a single edit. Only after that are the rebuild,
 * the previews and the status line brought up to date, so they work from the new locations.
 */
#include "media/relink.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "media/media_drops.h"
#include "media/preview_caches.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tx {

void relink(EditorModel& model, PreviewCaches* caches, const QUuid& id)
{
    const auto& media = model.project().media;
    const auto found
        = std::find_if(media.begin(), media.end(), [&](const MediaItem& m) { return m.id == id; });
    if (found == media.end())
        return;
    const QFileInfo missing(found->url.toLocalFile());

    FileDialogs::OpenPanel panel;
    panel.message
        = QStringLiteral("Find \"%1\". Tavrix will look for the other missing files in the same folder.")
              .arg(missing.fileName());
    panel.allowed = mediaFileTypes();
    panel.directory = missing.path();
    // Without a dialog service the result is the same as a cancelled panel.
    FileDialogs* dialogs = model.hooks().dialogs;
    const std::optional<QUrl> chosen = dialogs ? dialogs->open(panel) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return;

    const QString chosenPath = chosen->toLocalFile();
    const QDir folder = QFileInfo(chosenPath).dir();
    QSet<QUuid> offline = model.offline();
    // The new file of each item found, by its place in the media list.
    QList<std::pair<qsizetype, QUrl>> relinked;
    for (qsizetype i = 0; i < media.size(); ++i) {
        const MediaItem& item = media[i];
        // The item asked for is taken even when it is not marked offline.
        if (!offline.contains(item.id) && item.id != id)
            continue;
        // The item asked for takes the chosen file whatever its name. Another item last at
        // /old/b.mov, with /new/a.mov chosen, is looked for at /new/b.mov.
        const QString candidate
            = item.id == id ? chosenPath : folder.filePath(QFileInfo(item.url.toLocalFile()).fileName());
        // Media is only ever opened as a local regular file.
        if (!QFileInfo(candidate).isFile())
            continue;
        relinked.append({i, QUrl::fromLocalFile(candidate)});
        offline.remove(item.id);
        // An entry left in place would make the caches return early when asked again, and the old
        // file's thumbnails and waveform would stay.
        if (caches)
            caches->drop(item.id);
    }
    const int count = int(relinked.size());
    model.setOffline(offline);
    // The media list, not a track: no lock stops a relink, and the edit cannot be refused.
    (void)model.edit(QStringLiteral("Adjust"), noTracks(), [&relinked](Project& p) {
        for (const auto& [i, url] : relinked)
            if (i < p.media.size())
                p.media[i].url = url;
    });
    model.scheduleRebuild(true);

    const EditorHooks& hooks = model.hooks();
    // Goes over all media that are not offline, not just the relinked ones; PreviewCaches returns
    // at once for an item whose entries it still holds.
    for (const MediaItem& item : model.project().media) {
        if (model.offline().contains(item.id))
            continue;
        if (hooks.generateThumbs)
            hooks.generateThumbs(model, item);
        if (item.hasAudio && hooks.generateWave)
            hooks.generateWave(model, item);
    }

    // With one file found and two items left this reads "Relinked 1 file. 2 still offline." The
    // count is 0 when no candidate was a regular file.
    QString status = QStringLiteral("Relinked %1 file%2.").arg(count).arg(count == 1 ? "" : "s");
    if (!model.offline().isEmpty())
        status += QStringLiteral(" %1 still offline.").arg(model.offline().size());
    model.setStatus(status);
}

} // namespace tx
