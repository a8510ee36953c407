/*
 * Edits a Project value in place, where the active sequence is spread over the project's own
 * fields and the others wait as records in otherSequences. switchTo trades one form for the other,
 * while add and remove touch only the parked list. rename writes to whichever form the id selects.
 */
#include "model/sequences.h"

#include <QSet>
#include <algorithm>

namespace tx {

QList<Sequences::Tab> Sequences::names(const Project& p)
{
    // The active tab carries no id even when activeSequenceID has one, and rename() reads a
    // missing id the same way.
    QList<Tab> out {Tab {std::nullopt, p.sequenceTitle()}};
    if (p.otherSequences)
        for (const SequenceStore& s : *p.otherSequences)
            out.append(Tab {s.id, s.name});
    return out;
}

QString Sequences::uniqueName(const Project& p, const QString& proposal)
{
    QSet<QString> taken;
    for (const Tab& tab : names(p))
        taken.insert(tab.second);
    if (!taken.contains(proposal))
        return proposal;
    // Ends because the set of taken names is finite. With "Cut" and "Cut 2" taken, "Cut" becomes
    // "Cut 3"; a taken "Cut 2" proposed again becomes "Cut 2 2".
    for (qint64 n = 2;; ++n) {
        const QString candidate = proposal + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

std::optional<QString> Sequences::switchTo(Project& p, const QUuid& id)
{
    if (!p.otherSequences)
        return std::nullopt;
    QList<SequenceStore> parked = *p.otherSequences;
    const auto it
        = std::find_if(parked.cbegin(), parked.cend(), [&](const SequenceStore& s) { return s.id == id; });
    if (it == parked.cend())
        return std::nullopt;
    const qsizetype index = it - parked.cbegin();
    // Taking out and inserting at the same index keeps the other tabs in place: parked A, B, C
    // with X active becomes A, X, C after switching to B.
    const SequenceStore target = parked.takeAt(index);

    SequenceStore current;
    // An active sequence that has no id yet gets one here, so that it can be found again once
    // parked.
    current.id = p.activeSequenceID.value_or(QUuid::createUuid());
    current.name = p.sequenceTitle();
    current.tracks = p.tracks;
    current.markers = p.markers;
    current.settings = p.settings;
    parked.insert(index, current);

    p.otherSequences = parked;
    p.tracks = target.tracks;
    p.markers = target.markers;
    // Frame rate and background belong to the project; only the frame size follows the sequence.
    if (target.settings) {
        // A record without settings, such as one made by add(), leaves the current frame size in
        // force.
        p.settings.width = target.settings->width;
        p.settings.height = target.settings->height;
    }
    p.activeSequenceName = target.name;
    p.activeSequenceID = target.id;
    return target.name;
}

QUuid Sequences::add(Project& p, const std::optional<QString>& name, bool copyCurrent,
    const std::optional<QList<Track>>& tracks)
{
    SequenceStore seq;
    if (name) {
        seq.name = *name;
    } else {
        const qsizetype parked = p.otherSequences ? p.otherSequences->size() : 0;
        // The active sequence counts as the first, so one parked sequence gives "Sequence 3".
        // After a removal that name may still be taken, which uniqueName() then resolves to
        // "Sequence 3 2".
        const QString proposal = copyCurrent ? p.sequenceTitle() + QStringLiteral(" copy")
                                             : QStringLiteral("Sequence %1").arg(parked + 2);
        seq.name = uniqueName(p, proposal);
    }
    if (tracks) {
        seq.tracks = *tracks;
        if (copyCurrent)
            seq.markers = p.markers;
    } else if (copyCurrent) {
        seq.tracks = p.tracks;
        // Iterating by non-const reference detaches the shared list, so the new ids do not reach
        // p.tracks.
        for (Track& t : seq.tracks) {
            t.id = QUuid::createUuid();
            for (Clip& c : t.clips)
                c.id = QUuid::createUuid();
        }
        seq.markers = p.markers;
    } else {
        seq.tracks = Project::defaultTracks();
    }
    QList<SequenceStore> list = p.otherSequences.value_or(QList<SequenceStore> {});
    list.prepend(seq);
    p.otherSequences = list;
    return seq.id;
}

void Sequences::rename(Project& p, const std::optional<QUuid>& id, const QString& name)
{
    if (!id || (p.activeSequenceID && *p.activeSequenceID == *id)) {
        p.activeSequenceName = name;
        return;
    }
    if (!p.otherSequences)
        return;
    for (SequenceStore& s : *p.otherSequences)
        if (s.id == *id) {
            s.name = name;
            return;
        }
}

void Sequences::remove(Project& p, const QUuid& id)
{
    // Removing the last record leaves an empty list, not an absent one. The active sequence stays
    // even if the id is its own.
    if (p.otherSequences)
        p.otherSequences->removeIf([&](const SequenceStore& s) { return s.id == id; });
}

} // namespace tx
