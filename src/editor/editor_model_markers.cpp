// Named points on the timeline: adding, removing, renaming, jumping between them and cutting
// every clip under them. Marker times are timeline seconds.
#include "editor/clip_scope.h"
#include "editor/edit_time.h"
#include "editor/editor_model.h"
#include "editor/timecode.h"
#include "platform/sys/same_instant.h"

#include <algorithm>
#include <cmath>

namespace tx {

// Without a time the marker goes at the playhead. The time is clamped and then moved to the start
// of its frame.
EditResult EditorModel::addMarker(std::optional<double> at)
{
    const double t = frameStart(clampEditTime(at.value_or(playhead())));
    const QList<Marker> list = markers();
    // Half a frame at the project's rate.
    const double tolerance = 0.5 / safeFps();
    // At 25 frames per second the tolerance is 0.02 s and frames lie 0.04 s apart, so a marker on
    // the same frame is refused while one on the next frame is accepted.
    for (const Marker& m : list)
        if (std::abs(m.t - t) < tolerance)
            return shown(EditResult::refused(QStringLiteral("There's already a marker here.")));

    Marker marker;
    marker.t = t;
    // With two markers present the new one becomes "Marker 3". The name is only a label; removing
    // and renaming find a marker by its id.
    marker.name = QStringLiteral("Marker %1").arg(list.size() + 1);
    QList<Marker> next = list;
    next.append(marker);
    // Kept in time order because nextMarker and previousMarker stop at the first hit in list
    // order.
    std::stable_sort(next.begin(), next.end(), [](const Marker& a, const Marker& b) { return a.t < b.t; });

    // Moving `next` out is possible because tryEdit runs the change at most once; the list must
    // not be read after this.
    const EditResult result = edit(
        QStringLiteral("Add marker"), noTracks(), [&next](Project& p) { p.markers = std::move(next); });
    setStatus(QStringLiteral("Marker added at %1. Press M on each beat, then Cut at Markers.")
                  .arg(Timecode::string(t, int(project_.settings.fps))));
    return result;
}

EditResult EditorModel::removeMarker(const QUuid& id)
{
    return edit(QStringLiteral("Remove marker"), noTracks(), [&id](Project& p) {
        if (p.markers)
            p.markers->removeIf([&](const Marker& m) { return m.id == id; });
    });
}

EditResult EditorModel::clearMarkers()
{
    // Leaves an empty list rather than an unset one.
    return edit(QStringLiteral("Remove marker"), noTracks(), [](Project& p) { p.markers = QList<Marker>(); });
}

// Only the name changes, so the list stays in time order without sorting. An unknown id leaves the
// markers as they are.
EditResult EditorModel::renameMarker(const QUuid& id, const QString& name)
{
    return edit(QStringLiteral("Move marker"), noTracks(), [&](Project& p) {
        if (!p.markers)
            return;
        auto it
            = std::find_if(p.markers->begin(), p.markers->end(), [&](const Marker& m) { return m.id == id; });
        if (it != p.markers->end())
            it->name = name;
    });
}

void EditorModel::nextMarker()
{
    const double now = playhead();
    // The margin keeps a playhead already standing on a marker from finding that same marker
    // again.
    for (const Marker& m : markers())
        if (m.t > now + kSameInstant) {
            seek(m.t, true);
            return;
        }
    setStatus(QStringLiteral("No more markers after the playhead."));
}

void EditorModel::previousMarker()
{
    const double now = playhead();
    const QList<Marker> list = markers();
    // Walks from the latest marker back, so the first one before the playhead is the nearest.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (it->t < now - kSameInstant) {
            seek(it->t, true);
            return;
        }
    setStatus(QStringLiteral("No markers before the playhead."));
}

// All the cuts are made in one edit, hence one undo step.
EditResult EditorModel::cutAtMarkers()
{
    const QList<Marker> list = markers();
    if (list.isEmpty())
        return shown(
            EditResult::refused(QStringLiteral("Add markers first: press M at each spot you want a cut.")));
    int total = 0;
    // cut() passes over locked tracks.
    const EditResult result = shown(tryEdit(QStringLiteral("Cut"), EditScope {}, [&](Project& p) {
        // One marker can cut clips on several tracks. Markers over two clips, one clip and none
        // give a total of 2 + 1 + 0 = 3, and the status then reads 3 cuts at 3 markers.
        for (const Marker& m : list)
            total += cut(p, m.t);
        // With no cut made, the text turns the edit into a refusal, so no empty step enters the
        // history.
        return total < 1 ? QStringLiteral("None of the markers are over a clip.") : QString();
    }));
    if (!result.changed)
        return result;
    const qsizetype count = list.size();
    setStatus(QStringLiteral("Made %1 cut%2 at %3 marker%4. Now drop transitions on the cuts.")
                  .arg(QString::number(total), total == 1 ? QString() : QStringLiteral("s"),
                      QString::number(count), count == 1 ? QString() : QStringLiteral("s")));
    return result;
}

} // namespace tx
