// Replace background: key the selected green-screen clip and lay a chosen picture or video under
// it. The import runs as its own job; a second job looks for the new media item every 0.1 s, at
// most 40 times, and then makes the edit on the project as it is at that moment.
#include "editor/edit_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/file_dialogs.h"
#include "editor/refusal.h"

#include "platform/sys/scheduler.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace tx {

namespace {

constexpr double lookInterval = 0.1; // seconds between looks for the imported item
constexpr int maxWaits = 40;

struct BackgroundJob {
    Clip keyed; // as it was when the file was chosen
    QSet<QUuid> known; // media ids before the import
    int waits = 0;
};

std::optional<MediaItem> newItem(const Project& project, const QSet<QUuid>& known)
{
    for (const MediaItem& item : project.media)
        if (!known.contains(item.id))
            return item;
    return std::nullopt;
}

// Places the background and keys the clip, all in one assignment.
void finish(EditorModel& model, const BackgroundJob& job)
{
    const std::optional<MediaItem> item = newItem(model.project(), job.known);
    // A keyed clip deleted meanwhile leaves nothing to do.
    if (!item || !model.locate(job.keyed.id))
        return;
    // Changed in place inside the edit: only the keyed clip's track and the one below it.
    QUuid keyedID, targetID;
    QString label = QStringLiteral("Add clip");
    const auto change = [&](Project& p) -> QString {
        // The keyed clip where it lies now. The reference for "below" is its current track, not the
        // one captured when the file was chosen: tracks added or moved meanwhile would otherwise make
        // its own track the target, and the background would remove the keyed clip itself.
        int keyedTrack = -1;
        int keyedIndex = -1;
        for (int t = 0; t < p.tracks.size() && keyedTrack < 0; ++t)
            for (int c = 0; c < p.tracks[t].clips.size(); ++c)
                if (p.tracks[t].clips[c].id == job.keyed.id) {
                    keyedTrack = t;
                    keyedIndex = c;
                    break;
                }
        if (keyedTrack < 0)
            return QStringLiteral("The clip to key is gone.");
        if (p.tracks[keyedTrack].locked)
            return EditorModel::lockedRefusal;
        keyedID = p.tracks[keyedTrack].id;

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
        bg.start = job.keyed.start;
        bg.inPoint = 0;
        bg.duration = item->isImage ? job.keyed.duration : std::min(item->duration, job.keyed.duration);
        bg.kind = Clip::ClipKind::media;
        bg.muted = true;

        QList<Clip>& clips = p.tracks[target].clips;
        clips.removeIf([&](const Clip& c) { return c.start < bg.end() && bg.start < c.end(); });
        clips.append(bg);
        targetID = p.tracks[target].id;
        if (p.tracks.size() > model.project().tracks.size())
            label = QStringLiteral("Add track");
        return QString();
    };
    // The lock rule is applied in the change: a locked track is passed over, never changed. The
    // scope, asked after the change has found them, lets only the keyed clip's track and the
    // background's change.
    EditScope scope;
    scope.candidate = [&keyedID, &targetID](const Track& t) { return t.id == keyedID || t.id == targetID; };
    const EditResult result = model.tryEdit(label, scope, change);
    showRefusal(model, result);
    if (result.refusedEdit())
        return;
    model.setStatus(QStringLiteral(
        "Green removed and new background placed. Fine-tune with Tolerance, Softness and Spill removal."));
}

void look(QPointer<EditorModel> model, std::shared_ptr<BackgroundJob> job)
{
    if (!model)
        return;
    if (newItem(model->project(), job->known) || job->waits >= maxWaits) {
        finish(*model, *job);
        return;
    }
    ++job->waits;
    model->scheduler().after(lookInterval, [model, job] { look(model, job); });
}

} // namespace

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

    auto job = std::make_shared<BackgroundJob>();
    job->keyed = *selected;
    for (const MediaItem& item : project_.media)
        job->known.insert(item.id);

    if (hooks_->importMedia)
        hooks_->importMedia(*this, {*chosen}, false, {});
    QPointer<EditorModel> self(this);
    scheduler_->post([self, job] { look(self, job); });
    // The edit is made when the import has added the picture.
    return EditResult::unchanged();
}

} // namespace tx
