// Replace background: key the selected green-screen clip and lay a chosen picture or video under
// it. The import runs as its own job; its completion hands over the new item before it is in the
// project, and the placement adds it, keys the clip and puts the background down in one step, so
// one Ctrl+Z takes the whole gesture back. A file that needs converting first arrives when its
// conversion is done.
#include "editor/clip_scope.h"
#include "editor/edit_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "editor/refusal.h"

#include "platform/sys/scheduler.h"

#include <QPointer>
#include <algorithm>

namespace tx {

namespace {

const QString backgroundLabel = QStringLiteral("Replace background");

} // namespace

// Adds the imported item, places the background and keys the clip, all in one step. Leaves the
// item to the import (which adds what its completion did not) when the keyed clip is gone.
void EditorModel::placeBackground(const Clip& keyedAsChosen, const MediaItem& imported)
{
    // A keyed clip deleted meanwhile leaves nothing to do.
    if (!locate(keyedAsChosen.id))
        return;
    const Project before = project();
    const MediaItem* item = &imported;
    // Changed in place inside the edit: the keyed clip's track, the background's and those of the
    // partners of what the background cuts.
    QUuid backgroundID;
    const auto change = [&](Project& p) -> QString {
        // The keyed clip where it lies now. The reference for "below" is its current track, not the
        // one captured when the file was chosen: tracks added or moved meanwhile would otherwise make
        // its own track the target, and the background would remove the keyed clip itself.
        int keyedTrack = -1;
        int keyedIndex = -1;
        for (int t = 0; t < p.tracks.size() && keyedTrack < 0; ++t)
            for (int c = 0; c < p.tracks[t].clips.size(); ++c)
                if (p.tracks[t].clips[c].id == keyedAsChosen.id) {
                    keyedTrack = t;
                    keyedIndex = c;
                    break;
                }
        if (keyedTrack < 0)
            return QStringLiteral("The clip to key is gone.");
        if (p.tracks[keyedTrack].locked)
            return EditorModel::lockedRefusal;

        // The nearest unlocked video track below the keyed clip's track; clips on a locked track are
        // never removed, so a locked one is passed over.
        int target = -1;
        for (int i = keyedTrack + 1; i < p.tracks.size() && target < 0; ++i)
            if (p.tracks[i].kind == TrackKind::video && !p.tracks[i].locked)
                target = i;
        if (target < 0) {
            int lastVideo = -1;
            for (int i = 0; i < p.tracks.size(); ++i)
                if (p.tracks[i].kind == TrackKind::video)
                    lastVideo = i;
            target = (lastVideo >= 0 ? lastVideo : keyedTrack) + 1;
            target = std::clamp(target, 0, int(p.tracks.size()));
            // Made in place: GCC 12 at -O3 takes the empty optionals of a local Track copied into the
            // list for uninitialized.
            p.tracks.insert(target, Track());
            p.tracks[target].kind = TrackKind::video;
            p.tracks[target].name = QStringLiteral("Background");
            if (target <= keyedTrack)
                ++keyedTrack;
        }

        Clip& keyed = p.tracks[keyedTrack].clips[keyedIndex];
        keyed.key.enabled = true;
        keyed.key.mode = KeySettings::Mode::chroma;

        Clip bg;
        bg.mediaID = item->id;
        bg.name = item->name + QStringLiteral(" (background)");
        bg.start = keyedAsChosen.start;
        bg.inPoint = 0;
        bg.duration
            = item->isImage ? keyedAsChosen.duration : std::min(item->duration, keyedAsChosen.duration);
        bg.kind = Clip::ClipKind::media;
        bg.muted = true;

        // Put down as every gesture puts a clip down: what lies under it is cut back or removed, and
        // the pictures so cut take their linked sound with them; the status line names them.
        QList<Clip>& clips = p.tracks[target].clips;
        clips.append(bg);
        backgroundID = bg.id;
        EditorModel::makeRoom(p, target, bg.id, {bg.id});
        if (!p.mediaItem(item->id))
            p.media.append(*item);
        return QString();
    };
    // The lock rule is applied in the change: a locked track is passed over, never changed; the
    // partners of what the background cuts are cut on unlocked tracks only.
    const EditResult result = tryEdit(backgroundLabel, unlockedTracks(), change);
    showRefusal(*this, result);
    if (result.refusedEdit())
        return;
    reportLosses(before, {keyedAsChosen.id, backgroundID},
        QStringLiteral("Green removed and new background placed. Fine-tune with Tolerance, Softness and "
                       "Spill removal."));
}

EditResult EditorModel::replaceBackground()
{
    const std::optional<Clip> selected = selectedClip();
    const std::optional<ClipLocation> at = selected ? locate(selected->id) : std::nullopt;
    if (!selected || !at)
        return shown(EditResult::refused(QStringLiteral("Select the green-screen clip or photo first.")));
    if (project_.tracks[at->track].locked)
        return shown(EditResult::refused(lockedRefusal));

    FileDialogs::OpenPanel panel;
    panel.allowed.mimeTypes
        = {QStringLiteral("image/*"), QStringLiteral("video/*"), QStringLiteral("image/x-dcraw")};
    if (hooks_->cameraImportExtensions)
        panel.allowed.extensions = hooks_->cameraImportExtensions();
    panel.message = QStringLiteral("Choose the new background picture or video");
    const std::optional<QUrl> chosen = hooks_->dialogs ? hooks_->dialogs->open(panel) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return EditResult::unchanged();

    if (hooks_->importMedia) {
        QPointer<EditorModel> self(this);
        const Clip keyed = *selected;
        hooks_->importMedia(*this, {*chosen}, false, [self, keyed](const QList<MediaItem>& items) {
            if (self && !items.isEmpty())
                self->placeBackground(keyed, items.front());
        });
    }
    // The edit is made when the import has the picture.
    return EditResult::unchanged();
}

} // namespace tx
