#include "editor/ripple_delete.h"

#include "platform/sys/same_instant.h"

#include <QSet>
#include <QUuid>
#include <algorithm>

namespace tx::RippleDelete {

Closed closeUp(Project& project, const std::vector<Gap>& gaps, double length, const EditScope& scope)
{
    // A clip that reached up to the same instant into the removed one counts as after it.
    // What moves: on the tracks that lost a clip, everything after its gap; anywhere the lock rule
    // allows, every clip linked to a clip that moves, so that picture and sound stay together.
    QSet<QUuid> moving;
    QSet<QUuid> links;
    for (const Gap& gap : gaps)
        for (const Clip& c : std::as_const(project.tracks[gap.track].clips))
            if (c.start >= gap.end - kSameInstant) {
                moving.insert(c.id);
                if (c.linkID)
                    links.insert(*c.linkID);
            }
    const auto moves
        = [&](const Clip& c) { return moving.contains(c.id) || (c.linkID && links.contains(*c.linkID)); };

    // One amount for every track, the removed clip's length at most: a moving clip stops at 0 and
    // at the end of a staying clip that starts no later than it (less the tolerance), so nothing
    // comes to overlap and no pair drifts apart.
    Closed closed;
    double shift = length;
    for (const Track& track : std::as_const(project.tracks)) {
        if (std::none_of(track.clips.cbegin(), track.clips.cend(), moves))
            continue;
        if (!scope.allows(track)) {
            closed.stayed.append(track.name);
            continue;
        }
        struct Edge {
            double start;
            double end;
            bool moves;
        };
        std::vector<Edge> edges;
        edges.reserve(std::size_t(track.clips.size()));
        for (const Clip& c : track.clips)
            edges.push_back({c.start, c.end(), moves(c)});
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
            return a.start < b.start || (a.start == b.start && !a.moves && b.moves);
        });
        double floor = 0;
        for (const Edge& e : edges) {
            if (e.moves)
                shift = std::min(shift, e.start - floor);
            else
                floor = std::max(floor, e.end - kSameInstant);
        }
    }
    // A move within the tolerance would only push touching clips into each other.
    if (!(shift > 0) || sameInstant(shift, 0))
        return closed;
    closed.seconds = shift;
    // Where the removed span began (the earliest gap): a clip that stays and reaches past it, one
    // inside the span as much as one after it, plays out of step with what moved from there on.
    double from = gaps.empty() ? 0 : gaps.front().start;
    for (const Gap& gap : gaps)
        from = std::min(from, gap.start);
    for (Track& track : project.tracks) {
        if (!scope.allows(track))
            continue;
        // A track with nothing to move keeps its list shared with the project before the edit.
        if (std::none_of(track.clips.cbegin(), track.clips.cend(), moves)) {
            if (std::any_of(track.clips.cbegin(), track.clips.cend(),
                    [&](const Clip& c) { return c.end() > from + kSameInstant; }))
                closed.left.append(track.name);
            continue;
        }
        // No clip passes another (the amount stops every moving clip short of a staying one that
        // starts before it), so the list keeps its order.
        for (Clip& c : track.clips)
            if (moves(c))
                c.start = std::max(c.start - closed.seconds, 0.0); // rounding may fall just below 0
        closed.tracks.append(track.name);
    }
    return closed;
}

QString status(const Closed& closed)
{
    const auto names = [](const QStringList& list) {
        if (list.size() < 2)
            return list.join(QString());
        return list.mid(0, list.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + list.last();
    };
    QString text = closed.tracks.isEmpty()
        ? QStringLiteral("Deleted the clip; nothing after it moved to close the gap.")
        : QString::asprintf("Closed up %.2f s on ", closed.seconds) + names(closed.tracks) + u'.';
    if (!closed.left.isEmpty())
        text += QStringLiteral(" ") + names(closed.left)
            + (closed.left.size() == 1 ? QStringLiteral(" stayed where it was.")
                                       : QStringLiteral(" stayed where they were."));
    if (!closed.stayed.isEmpty())
        text += QStringLiteral(" ") + names(closed.stayed)
            + (closed.stayed.size() == 1 ? QStringLiteral(" is locked and stayed as it was.")
                                         : QStringLiteral(" are locked and stayed as they were."));
    return text;
}

} // namespace tx::RippleDelete
