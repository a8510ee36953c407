// What a floating edit panel edits: a clip's adjustments, one effect of a clip, a clip's incoming
// transition, or one audio effect of a clip or track. Equal when of the same case with the same
// identifiers in order; the group names the panels that share one remembered frame and cascade
// against each other. A plain value.
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace tx {

struct PanelKind {
    enum class Case { clip, effect, transition, audioFX };

    Case kase = Case::clip;
    QUuid first; // the clip, or for audioFX the owner (a clip or a track)
    QUuid second; // the effect; null for clip and transition

    static PanelKind clip(const QUuid& clipID) { return {Case::clip, clipID, {}}; }
    static PanelKind effect(const QUuid& clipID, const QUuid& effectID)
    {
        return {Case::effect, clipID, effectID};
    }
    static PanelKind transition(const QUuid& clipID) { return {Case::transition, clipID, {}}; }
    static PanelKind audioFX(const QUuid& owner, const QUuid& fx) { return {Case::audioFX, owner, fx}; }

    // "clip", "effect", "transition" or "audio".
    QString group() const;

    friend bool operator==(const PanelKind&, const PanelKind&) = default;
};

// The case's index (0 clip … 3 audioFX) followed by the identifiers in order.
size_t qHash(const PanelKind& kind, size_t seed = 0) noexcept;

} // namespace tx
