// What an edit took from clips it was not about: the clips it cut back (shortened or cut in two
// where a placed, moved or trimmed clip now lies over them) and the clips it removed. A gesture
// that may do this says so on the status line with lossSentence, so nothing of the user's work
// goes without a word. Pure; compares two values of the document.
#pragma once

#include "model/project.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace tx {

struct EditLosses {
    struct Loss {
        QString clip; // the clip's name
        QString track; // the name of the track it was on
        friend bool operator==(const Loss&, const Loss&) = default;
    };
    QList<Loss> cut;
    QList<Loss> removed;

    bool empty() const { return cut.isEmpty() && removed.isEmpty(); }

    // The clips of `before` that `after` no longer holds (removed) or holds with another start,
    // length or in-point (cut), leaving out the clips the edit names (the clip it places, moves or
    // trims and the partners that follow it). Only tracks whose clip list changed are looked at,
    // so an edit of one track costs that track's clips.
    static EditLosses between(const Project& before, const Project& after, const QSet<QUuid>& named);
};

// One sentence for the status line, empty when nothing was lost: "It cut back v01 on Video 1 and
// removed v02 (sound) on Audio 1. Undo brings them back." Each list names every clip when the names
// fit the status line's room for a list, else as many as fit and the number of the others (two at
// least: a single one is named).
QString lossSentence(const EditLosses& losses);

} // namespace tx
