// What an edit operation of the editor model did: changed the document (one undo step), changed
// nothing, or refused, with the status line text that says why.
#pragma once

#include <QString>

namespace tx {

// Callers read it: a refusal is shown (see refusal.h) or passed on, never dropped unseen.
struct [[nodiscard]] EditResult {
    bool changed = false;
    // When refused: the status line text for the refusal. Empty when changed, or when there was
    // simply nothing to do.
    QString status;

    static EditResult done() { return {true, {}}; }
    static EditResult unchanged() { return {}; }
    static EditResult refused(QString why) { return {false, std::move(why)}; }
    bool refusedEdit() const { return !changed && !status.isEmpty(); }
};

} // namespace tx
