/*
 * Builds the media bin's texts and menu entries from plain values, and carries out its actions
 * through the editor model. The functions keep no state between calls: menu() only describes the
 * entries by kind, and the caller acts on the chosen one, for instance with removeFromBin() or
 * addToStickers(). Each action checks its preconditions first and returns without touching the
 * model when they fail.
 */
#include "browser/media_bin.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "media/logo_overlay.h"
#include "media/stickers.h"
#include "model/media_item.h"

#include <cmath>
#include <limits>

namespace tx::MediaBin {

QString header(qsizetype count)
{
    return QStringLiteral("Media bin · ") + QString::number(count);
}

QString durationText(double seconds)
{
    // Stays 0 for NaN, infinities and negative values. The upper bound is tested before the cast,
    // since converting a double that the integer type can't hold is undefined.
    long long s = 0;
    if (std::isfinite(seconds) && seconds > 0)
        s = seconds >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                               : static_cast<long long>(seconds);
    // Minutes are not split into hours, and seconds are padded to two digits: 3725 gives 62:05.
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool showsEmptyState(const EditorModel& model)
{
    return model.project().media.isEmpty() && model.conversions().isEmpty();
}

QList<MenuEntry> menu(const MediaItem& item, bool offline)
{
    using K = MenuEntry::Kind;
    QList<MenuEntry> entries {{K::addToTimeline, QStringLiteral("Add to Timeline"), {}}};
    if (offline)
        entries.append({K::relink, QStringLiteral("Relink…"), {}});
    // An item with neither a still nor video, such as plain audio, gets no logo entry, as there is
    // no picture to place.
    if (item.isImage || item.hasVideo)
        entries.append({K::logo, QStringLiteral("Add as Logo to the Whole Video"), LogoCorners::allCases});
    entries.append({K::addToStickers, QStringLiteral("Add to Stickers & Overlays"), {}});
    // On Linux the entry names the desktop's file manager.
    entries.append({K::showInFileManager, QStringLiteral("Show in File Manager"), {}});
    // The last value sets destructive, and this is the one entry that has it.
    entries.append({K::remove, removeLabel, {}, true});
    return entries;
}

void removeFromBin(EditorModel& model, const QUuid& id)
{
    // The id is looked up before the edit, so an unknown one never starts a change of the project.
    const auto& media = model.project().media;
    if (std::none_of(media.cbegin(), media.cend(), [&id](const MediaItem& m) { return m.id == id; }))
        return;
    // The clips of the removed media go from every track, locked ones too: none may name media the
    // project no longer has.
    (void)model.edit(removeLabel, wholeDocument(), [&id](Project& next) {
        next.media.removeIf([&id](const MediaItem& m) { return m.id == id; });
        for (Track& track : next.tracks)
            track.clips.removeIf([&id](const Clip& c) { return c.mediaID == id; });
    });
}

bool addToStickers(EditorModel& model, const MediaItem& item, const QString& folder)
{
    // The URL test comes first because toLocalFile() gives an empty path for a URL that is not a
    // local file. The status is set only after the copy has succeeded.
    if (!item.url.isLocalFile() || !Stickers::add(item.url.toLocalFile(), folder))
        return false;
    model.setStatus(stickersAdded);
    return true;
}

void importFiles(EditorModel& model, const QList<QUrl>& files, bool placeOnTimeline)
{
    // The import hook may be unset, and calling an empty function object would throw; in that case
    // the files are ignored.
    if (files.isEmpty() || !model.hooks().importMedia)
        return;
    model.hooks().importMedia(model, files, placeOnTimeline, {});
}

} // namespace tx::MediaBin
