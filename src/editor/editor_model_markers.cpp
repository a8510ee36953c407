// Named points on the timeline: adding, removing, renaming, jumping between them and cutting
// every clip under them. Marker times are timeline seconds.
#include "editor/edit_time.h"
#include "editor/editor_model.h"
#include "editor/timecode.h"

#include <algorithm>
#include <cmath>

namespace tx {

QList<Marker> EditorModel::markers() const
{
    return project_.markers.value_or(QList<Marker>());
}

void EditorModel::addMarker(std::optional<double> at)
{
    const double t = frameStart(clampEditTime(at.value_or(playhead())));
    const QList<Marker> list = markers();
    // Half a frame at the project's rate.
    const double tolerance = 0.5 / safeFps();
    for (const Marker& m : list)
        if (std::abs(m.t - t) < tolerance) {
            setStatus(QStringLiteral("There's already a marker here."));
            return;
        }

    Marker marker;
    marker.t = t;
    marker.name = QStringLiteral("Marker %1").arg(list.size() + 1);
    QList<Marker> next = list;
    next.append(marker);
    std::stable_sort(next.begin(), next.end(), [](const Marker& a, const Marker& b) { return a.t < b.t; });

    Project copy = project_;
    copy.markers = std::move(next);
    (void)commit(std::move(copy), QStringLiteral("Add marker"));
    setStatus(QStringLiteral("Marker added at %1. Press M on each beat, then Cut at Markers.")
                  .arg(Timecode::string(t, int(project_.settings.fps))));
}

void EditorModel::removeMarker(const QUuid& id)
{
    Project copy = project_;
    if (copy.markers)
        copy.markers->removeIf([&](const Marker& m) { return m.id == id; });
    (void)commit(std::move(copy), QStringLiteral("Remove marker"));
}

void EditorModel::clearMarkers()
{
    Project copy = project_;
    copy.markers = QList<Marker>();
    (void)commit(std::move(copy), QStringLiteral("Remove marker"));
}

void EditorModel::renameMarker(const QUuid& id, const QString& name)
{
    Project copy = project_;
    if (copy.markers) {
        auto it = std::find_if(
            copy.markers->begin(), copy.markers->end(), [&](const Marker& m) { return m.id == id; });
        if (it != copy.markers->end())
            it->name = name;
    }
    (void)commit(std::move(copy), QStringLiteral("Move marker"));
}

void EditorModel::nextMarker()
{
    const double now = playhead();
    for (const Marker& m : markers())
        if (m.t > now + 0.001) {
            seek(m.t, true);
            return;
        }
    setStatus(QStringLiteral("No more markers after the playhead."));
}

void EditorModel::previousMarker()
{
    const double now = playhead();
    const QList<Marker> list = markers();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (it->t < now - 0.001) {
            seek(it->t, true);
            return;
        }
    setStatus(QStringLiteral("No markers before the playhead."));
}

void EditorModel::cutAtMarkers()
{
    const QList<Marker> list = markers();
    if (list.isEmpty()) {
        setStatus(QStringLiteral("Add markers first: press M at each spot you want a cut."));
        return;
    }
    Project copy = project_;
    int total = 0;
    for (const Marker& m : list)
        total += cut(copy, m.t);
    if (total < 1) {
        setStatus(QStringLiteral("None of the markers are over a clip."));
        return;
    }
    (void)commit(std::move(copy), QStringLiteral("Cut"));
    const qsizetype count = list.size();
    setStatus(QStringLiteral("Made %1 cut%2 at %3 marker%4. Now drop transitions on the cuts.")
                  .arg(QString::number(total), total == 1 ? QString() : QStringLiteral("s"),
                      QString::number(count), count == 1 ? QString() : QStringLiteral("s")));
}

} // namespace tx
