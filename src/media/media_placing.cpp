#include "media/media_placing.h"

#include "editor/editor_model.h"

#include <algorithm>

namespace tx {

namespace {

std::optional<int> lastUsable(const Project& project, TrackKind kind)
{
    for (int i = int(project.tracks.size()) - 1; i >= 0; --i) {
        const Track& t = project.tracks[i];
        if (t.kind == kind && !t.locked)
            return i;
    }
    return std::nullopt;
}

} // namespace

void append(EditorModel& model, const MediaItem& item)
{
    const TrackKind kind = item.hasVideo ? TrackKind::video : TrackKind::audio;
    if (!lastUsable(model.project(), kind))
        model.addTrack(kind, std::nullopt, true);
    const auto target = lastUsable(model.project(), kind);
    if (!target)
        return;
    double start = 0;
    for (const Clip& c : model.project().tracks[*target].clips)
        start = std::max(start, c.end());
    model.place(item, *target, start);
}

} // namespace tx
