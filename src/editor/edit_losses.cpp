#include "editor/edit_losses.h"

#include "platform/sys/same_instant.h"

#include <QHash>
#include <QStringList>
#include <cmath>

namespace tx {

namespace {

// No edit cuts a clip by the same instant or less (overlaps that small are tolerated).
bool keptTiming(const Clip& a, const Clip& b)
{
    return sameInstant(a.start, b.start) && sameInstant(a.duration, b.duration)
        && sameInstant(a.inPoint, b.inPoint);
}

// The characters a list of names may take on the status line (which holds two of them and the
// words around them): beyond it the last names give way to their number.
constexpr qsizetype kListBudget = 90;

// "a, b and c" of the parts.
QString joined(QStringList parts)
{
    if (parts.size() == 1)
        return parts.front();
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// "a on T", "a on T and b on U", "a on T, b on U and c on V": every clip when the list fits the
// budget, else as many as fit before "and N more" (at least one, and never "and 1 more": one
// clip left over is named rather than counted).
QString listed(const QList<EditLosses::Loss>& losses)
{
    QStringList names;
    for (const EditLosses::Loss& loss : losses)
        names << loss.clip + QStringLiteral(" on ") + loss.track;
    const QString all = joined(names);
    if (names.size() <= 2 || all.size() <= kListBudget)
        return all;
    for (qsizetype shown = names.size() - 2; shown > 1; --shown) {
        const QString text
            = joined(names.mid(0, shown) << QStringLiteral("%1 more").arg(names.size() - shown));
        if (text.size() <= kListBudget)
            return text;
    }
    return joined({names.front(), QStringLiteral("%1 more").arg(names.size() - 1)});
}

} // namespace

EditLosses EditLosses::between(const Project& before, const Project& after, const QSet<QUuid>& named)
{
    QHash<QUuid, const Track*> was;
    for (const Track& t : before.tracks)
        was.insert(t.id, &t);
    // The clips of every track whose list changed (a new track's too), by id.
    QHash<QUuid, const Clip*> now;
    QSet<QUuid> unchanged;
    for (const Track& t : after.tracks) {
        const Track* old = was.value(t.id);
        if (old && old->clips.isSharedWith(t.clips)) {
            unchanged.insert(t.id);
            continue;
        }
        for (const Clip& c : t.clips)
            now.insert(c.id, &c);
    }
    EditLosses out;
    for (const Track& t : before.tracks) {
        if (unchanged.contains(t.id))
            continue;
        for (const Clip& c : t.clips) {
            if (named.contains(c.id))
                continue;
            const Clip* kept = now.value(c.id);
            if (!kept)
                out.removed.append({c.name, t.name});
            else if (!keptTiming(c, *kept))
                out.cut.append({c.name, t.name});
        }
    }
    return out;
}

QString lossSentence(const EditLosses& losses)
{
    if (losses.empty())
        return {};
    QString s = QStringLiteral("It ");
    if (!losses.cut.isEmpty())
        s += QStringLiteral("cut back ") + listed(losses.cut);
    if (!losses.cut.isEmpty() && !losses.removed.isEmpty())
        s += losses.cut.size() > 1 ? QStringLiteral(", and ") : QStringLiteral(" and ");
    if (!losses.removed.isEmpty())
        s += QStringLiteral("removed ") + listed(losses.removed);
    const bool one = losses.cut.size() + losses.removed.size() == 1;
    return s + (one ? QStringLiteral(". Undo brings it back.") : QStringLiteral(". Undo brings them back."));
}

} // namespace tx
