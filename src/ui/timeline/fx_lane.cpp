/*
 * Turns the clips of a track into effect and transition rectangles, finds the one under a point,
 * and handles drops on the lane. Layout and hit share one convention: the order of the list is the
 * drawing order. A drop becomes a time through the viewport's scale; files are handed on at once,
 * while strings wait in LaneDrop's queue and reach applyAt with the track's index looked up
 * afresh.
 */
#include "ui/timeline/fx_lane.h"

#include "editor/editor_model.h"
#include "editor/viewport.h"
#include "ui/kit/payload.h"
#include "ui/timeline/lane_drop.h"

#include <algorithm>

namespace tx {

QList<FxLane::Block> FxLane::layout(const Track& track, double pps, double laneHeight, double t0, double t1)
{
    QList<Block> out;
    for (const Clip& clip : track.clips) {
        // The test uses the clip's times, not its drawn width, which can be larger for very short
        // clips. A caller that needs those blocks must widen the range, as LaneHit::at does.
        if (clip.start > t1 || clip.end() < t0)
            continue;
        const double x = clip.start * pps;
        const double w = std::max(clip.duration * pps, 4.0);
        const int n = int(clip.effects.size());
        for (int i = 0; i < std::min(n, maxRows); ++i) {
            Block b;
            // Rows are 15 points apart and blocks 13 high: the second row (i = 1) runs from 18 to
            // 31, leaving 2 points before the third at 33.
            b.rect = QRectF(x + 1, i * row + 3, w - 2, row - 2);
            b.clipID = clip.id;
            b.effectIndex = i;
            // With six effects the fourth block gets extra = 3, standing for the fourth, fifth and
            // sixth; with exactly four it stays 0 and shows its own name.
            b.extra = i == 3 && n >= 5 ? n - 3 : 0;
            out.append(b);
        }
        if (clip.transitionIn) {
            Block b;
            b.kind = Block::Kind::transition;
            b.rect = QRectF(x, 2, std::max(clip.transitionIn->duration * pps, 10.0), laneHeight - 4);
            b.clipID = clip.id;
            out.append(b);
        }
    }
    return out;
}

const FxLane::Block* FxLane::hit(const QList<Block>& blocks, QPointF p)
{
    // The result points into the caller's list, so that list must stay alive and unchanged while
    // it is used.
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        if (blocks[i].rect.contains(p))
            return &blocks[i];
    return nullptr;
}

bool FxLane::drop(EditorModel& model, const TimelineDropServices& services, int trackIndex, double x,
    const QList<QUrl>& files, const QStringList& texts)
{
    const double t = x / model.viewport().pps();
    if (!files.isEmpty()) {
        if (services.dropFiles)
            services.dropFiles(model, files, trackIndex, t);
        return true;
    }
    const QList<Track>& tracks = model.project().tracks;
    if (trackIndex < 0 || trackIndex >= tracks.size())
        return true;
    // The track's id is captured instead of its index, because tracks may be added, removed or
    // reordered before the string is applied.
    LaneDrop::queueStrings(model, texts,
        [services, trackID = tracks[trackIndex].id, t](
            EditorModel& m, const QString& kind, const QString& value) {
            if (const std::optional<int> index = LaneDrop::trackIndexOf(m.project(), trackID))
                applyAt(m, services, kind, value, *index, t);
        });
    return true;
}

void FxLane::applyAt(EditorModel& model, const TimelineDropServices& services, const QString& kind,
    const QString& value, int trackIndex, double t)
{
    const QList<Track>& tracks = model.project().tracks;
    if (trackIndex < 0 || trackIndex >= tracks.size())
        return;
    for (const Clip& clip : tracks[trackIndex].clips)
        if (clip.contains(t)) {
            // A media string dropped over a clip ends here without effect, since applyToClip acts
            // only on fx and tr.
            LaneDrop::applyToClip(model, services, kind, value, clip.id);
            return;
        }
    model.setStatus(noClipHint);
}

} // namespace tx
