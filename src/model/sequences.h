// The project-level steps of the sequence operations: switching the active sequence with a parked
// one, adding, naming, renaming and deleting parked sequences. Each works on a project value the
// caller owns; the editor model wraps them in one assignment each (plus selection, seek and status).
#pragma once

#include "model/project.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace tx {

struct Sequences {
    using Tab = std::pair<std::optional<QUuid>, QString>;

    // The tab list: (none, active title) first, then (id, name) of each parked sequence in order.
    static QList<Tab> names(const Project& p);
    // The proposal, or the proposal + " 2", " 3", ... : the first no tab has (exact, case-sensitive).
    static QString uniqueName(const Project& p, const QString& proposal);
    // Parks the active sequence in the place of the parked one with this id and makes that one active;
    // returns its name, or none (p unchanged) when no parked sequence has the id.
    static std::optional<QString> switchTo(Project& p, const QUuid& id);
    // Adds a parked sequence first in the parked list and returns its id. A given name is used as is;
    // given tracks are used as is; otherwise copyCurrent copies the active tracks with new track and
    // clip ids, else the default tracks.
    static QUuid add(Project& p, const std::optional<QString>& name, bool copyCurrent,
        const std::optional<QList<Track>>& tracks);
    // None, or the active sequence's id: renames the active sequence; else the first parked one with
    // the id (nothing when none has it). The name is stored unchanged.
    static void rename(Project& p, const std::optional<QUuid>& id, const QString& name);
    // Removes every parked sequence with the id.
    static void remove(Project& p, const QUuid& id);
};

} // namespace tx
