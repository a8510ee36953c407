// The label of an undo step, found by comparing the project before and after the change, so that
// edit operations never have to name themselves. The first rule that applies wins; cheap count
// and identifier comparisons come before clip-by-clip ones.
#include "editor/editor_model.h"

#include <QHash>
#include <QSet>

namespace tx {

namespace {

QList<Clip> allClips(const Project& p)
{
    QList<Clip> clips;
    for (const Track& t : p.tracks)
        clips += t.clips;
    return clips;
}

// An absent list counts as 0, the same as an empty one, so creating an empty list is no change of
// count.
qsizetype countOf(const auto& optionalList)
{
    return optionalList ? optionalList->size() : 0;
}

// A set, so two clips of one media count once: cutting a clip in two leaves the result equal,
// which the "Cut" rule relies on.
QSet<QUuid> mediaIDs(const QList<Clip>& clips)
{
    QSet<QUuid> ids;
    for (const Clip& c : clips)
        if (c.mediaID)
            ids.insert(*c.mediaID);
    return ids;
}

qsizetype nonMediaCount(const QList<Clip>& clips)
{
    qsizetype n = 0;
    for (const Clip& c : clips)
        if (c.kind != Clip::ClipKind::media)
            ++n;
    return n;
}

qsizetype effectCount(const QList<Clip>& clips)
{
    qsizetype n = 0;
    for (const Clip& c : clips)
        n += c.effects.size();
    return n;
}

qsizetype transitionCount(const QList<Clip>& clips)
{
    qsizetype n = 0;
    for (const Clip& c : clips)
        if (c.transitionIn)
            ++n;
    return n;
}

bool trackHeaderDiffers(const Track& a, const Track& b)
{
    return a.name != b.name || a.muted != b.muted || a.hidden != b.hidden || a.locked != b.locked
        || a.solo != b.solo || a.colorIndex != b.colorIndex || a.fxHidden != b.fxHidden;
}

// First clip of each identifier, as a linear search in list order would find it.
QHash<QUuid, const Clip*> byID(const QList<Clip>& clips)
{
    // The values point into `clips`, so that list must outlive the map and stay unmodified while
    // it is used.
    QHash<QUuid, const Clip*> map;
    map.reserve(clips.size());
    for (const Clip& c : clips)
        if (!map.contains(c.id))
            map.insert(c.id, &c);
    return map;
}

} // namespace

QString EditorModel::describe(const Project& before, const Project& after,
    const std::function<std::optional<QString>(const Project&, const Project&)>& speedChangeName)
{
    if (before.activeSequenceID != after.activeSequenceID)
        return QStringLiteral("Switch sequence");

    const qsizetype seqBefore = countOf(before.otherSequences);
    const qsizetype seqAfter = countOf(after.otherSequences);
    if (seqBefore != seqAfter)
        return seqBefore < seqAfter ? QStringLiteral("New sequence") : QStringLiteral("Delete sequence");

    if (before.activeSequenceName != after.activeSequenceName)
        return QStringLiteral("Rename sequence");
    // The counts are equal here, so `i` is valid in both lists; with a count of 0 the optionals
    // are never dereferenced.
    for (qsizetype i = 0; i < seqAfter; ++i)
        if ((*before.otherSequences)[i].name != (*after.otherSequences)[i].name)
            return QStringLiteral("Rename sequence");

    // Asked before the clip rules, because a speed change that also alters a clip's duration would
    // otherwise be labelled "Trim clip". An empty function or an empty answer falls through to the
    // rules below.
    if (speedChangeName)
        if (auto label = speedChangeName(before, after))
            return *label;

    if (before.tracks.size() != after.tracks.size())
        return before.tracks.size() < after.tracks.size() ? QStringLiteral("Add track")
                                                          : QStringLiteral("Delete track");
    // The track counts match from here on, so both lists can be indexed together. Any position
    // holding another id reads as a move.
    for (qsizetype i = 0; i < after.tracks.size(); ++i)
        if (before.tracks[i].id != after.tracks[i].id)
            return QStringLiteral("Move track");

    if (before.media.size() != after.media.size())
        return before.media.size() < after.media.size() ? QStringLiteral("Import media")
                                                        : QStringLiteral("Remove media");

    const qsizetype markersBefore = countOf(before.markers);
    const qsizetype markersAfter = countOf(after.markers);
    if (markersBefore != markersAfter)
        return markersBefore < markersAfter ? QStringLiteral("Add marker") : QStringLiteral("Remove marker");

    // Both lists stay alive to the end of the function: the lookup by id below points into
    // `oldClips`.
    const QList<Clip> oldClips = allClips(before);
    const QList<Clip> newClips = allClips(after);
    if (oldClips.size() != newClips.size()) {
        // Only the net count matters: an edit that removes two clips and adds one is still a
        // deletion.
        if (oldClips.size() > newClips.size())
            return QStringLiteral("Delete clip");
        // More clips of the same media and no new titles or solids: a clip was cut in two (or
        // duplicated).
        if (mediaIDs(oldClips) == mediaIDs(newClips) && nonMediaCount(oldClips) == nonMediaCount(newClips))
            return QStringLiteral("Cut");
        return QStringLiteral("Add clip");
    }

    // Totals over all clips, so one effect removed here and another added there cancel out and are
    // left to the later rules.
    const qsizetype fxBefore = effectCount(oldClips);
    const qsizetype fxAfter = effectCount(newClips);
    if (fxBefore != fxAfter)
        return fxBefore < fxAfter ? QStringLiteral("Add effect") : QStringLiteral("Remove effect");

    const qsizetype trBefore = transitionCount(oldClips);
    const qsizetype trAfter = transitionCount(newClips);
    if (trBefore != trAfter)
        return trBefore < trAfter ? QStringLiteral("Add transition") : QStringLiteral("Remove transition");

    // Ids and order were found equal above, so index `i` is the same track on both sides.
    for (qsizetype i = 0; i < after.tracks.size(); ++i)
        if (trackHeaderDiffers(before.tracks[i], after.tracks[i]))
            return QStringLiteral("Change track");

    const QHash<QUuid, const Clip*> oldByID = byID(oldClips);
    const auto findOld = [&](const QUuid& id) { return oldByID.value(id, nullptr); };
    if (!newClips.isEmpty()) {
        bool trimmed = false;
        bool moved = false;
        // Duration is tested before start because trimming the left edge changes both: start 10 to
        // 12 with duration 5 to 3 is a trim, while start 10 to 12 alone is a move. A changed
        // in-point with the same start and duration counts as a trim.
        for (const Clip& c : newClips) {
            const Clip* o = findOld(c.id);
            // The clip counts are equal, so an unknown id means a clip was replaced by another;
            // that is labelled as a move.
            if (!o)
                moved = true;
            else if (o->duration != c.duration)
                trimmed = true;
            else if (o->start != c.start)
                moved = true;
            else if (o->inPoint != c.inPoint)
                trimmed = true;
            // A trim outranks a move, so the first one settles the label. A move does not end the
            // loop, since a later clip may still turn out trimmed, as when one clip's trim shifts
            // its neighbours.
            if (trimmed)
                break;
        }
        if (trimmed)
            return QStringLiteral("Trim clip");
        if (moved)
            return QStringLiteral("Move clip");
    }

    if (!(before.settings == after.settings))
        return QStringLiteral("Project settings");
    // The counts matched above, so what differs is the content of the markers, whichever part of
    // them it is.
    if (before.markers != after.markers)
        return QStringLiteral("Move marker");
    if (newClips.isEmpty())
        return QStringLiteral("Adjust");

    // Reached only when clip timing, counts and track headers all match. The first clip that
    // differs, in track order, gives the label, even if several changed.
    for (const Clip& c : newClips) {
        const Clip* o = findOld(c.id);
        if (!o || *o == c)
            continue;
        // The number of effects is unchanged in total, so this is normally a changed setting or
        // order. Effects come before the transition when both differ.
        if (o->effects != c.effects)
            return QStringLiteral("Adjust effect");
        if (o->transitionIn != c.transitionIn)
            return QStringLiteral("Adjust transition");
        // Something else in the clip changed, so its current name is used: a clip now called
        // "Intro" gives "Adjust Intro".
        return QStringLiteral("Adjust ") + c.name;
    }
    // No clip differs, so the change lies in something none of the rules compares, such as a media
    // entry edited in place.
    return QStringLiteral("Adjust");
}

} // namespace tx
