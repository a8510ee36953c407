/*
 * Adds, changes, removes, moves and finds effects in the chain of a clip or track. An owner id is
 * tried as a clip first, then as a track. Edits work on a copy of the chain, which goes back to
 * the model in one assignment, and only if something changed. Adding also notes the step for the
 * recorder, sets the status text and may open the effect's panel.
 */
#include "audio/audio_fx_operations.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"
#include "editor/editor_document.h"

namespace tx {

namespace {

// The pointer leads into the project's track list, so use it before the project changes.
const Track* findTrack(const Project& p, const QUuid& id)
{
    for (const Track& t : p.tracks)
        if (t.id == id)
            return &t;
    return nullptr;
}

// The owner's chain as it is now; none when the owner does not exist.
std::optional<QList<AudioFX>> chainOf(const EditorDocument& model, const QUuid& owner)
{
    // An absent chain becomes an empty list, which leaves nullopt to mean that the owner is
    // unknown.
    if (const auto clip = model.clip(owner))
        return clip->audioFX.value_or(QList<AudioFX>());
    if (const Track* t = findTrack(model.project(), owner))
        return t->audioFX.value_or(QList<AudioFX>());
    return std::nullopt;
}

// Edits the owner's chain in one assignment. edit returns false when it changes nothing; then
// nothing is assigned.
void editChain(EditorDocument& model, const QUuid& owner,
    const std::function<bool(std::optional<QList<AudioFX>>&)>& edit)
{
    if (const auto clip = model.clip(owner)) {
        // A copy, so an edit that declines leaves the model as it was. The update's function
        // captures it by reference and must run before this scope ends.
        std::optional<QList<AudioFX>> chain = clip->audioFX;
        if (edit(chain))
            (void)model.update(owner, [&chain](Clip& c) { c.audioFX = chain; });
        // Returns even when nothing changed, so a clip's id is never tried as a track.
        return;
    }
    if (const Track* t = findTrack(model.project(), owner)) {
        std::optional<QList<AudioFX>> chain = t->audioFX;
        if (edit(chain))
            (void)model.updateTrack(owner, [&chain](Track& tr) { tr.audioFX = chain; });
    }
}

void append(EditorDocument& model, const QUuid& owner, const AudioFX& fx)
{
    editChain(model, owner, [&fx](std::optional<QList<AudioFX>>& chain) {
        // An owner that has had no effects may have no chain yet.
        if (!chain)
            chain = QList<AudioFX>();
        chain->append(fx);
        return true;
    });
}

void maybeOpenPanel(const EditorDocument& model, const QUuid& owner, const QUuid& fx)
{
    const AudioEditHooks& h = audioEditHooks(model);
    // Both hooks are tested because calling an empty std::function throws.
    if (h.panelAutoOpen && h.panelAutoOpen() && h.openAudioFXPanel)
        h.openAudioFXPanel(owner, fx);
}

qsizetype indexOf(const QList<AudioFX>& chain, const QUuid& fx)
{
    for (qsizetype i = 0; i < chain.size(); ++i)
        if (chain[i].id == fx)
            return i;
    return -1;
}

} // namespace

void addAudioFX(
    EditorDocument& model, AudioFXKind kind, const QMap<QString, double>& preset, const QUuid& owner)
{
    // Made before it is appended, so its id is known for opening the panel.
    const AudioFX fx = makeAudioFX(kind, preset);
    // Only effects added to a clip are noted for the recorder, not those on a track.
    if (const AudioEditHooks& h = audioEditHooks(model); model.clip(owner) && h.noteAudioFXOnAll)
        h.noteAudioFXOnAll(rawValue(kind), preset);
    append(model, owner, fx);
    model.setStatus(QStringLiteral("Added ") + name(kind) + QStringLiteral(" to ") + ownerName(model, owner)
        + QStringLiteral("."));
    maybeOpenPanel(model, owner, fx.id);
}

void addHarmonvaleFX(
    EditorDocument& model, const FXSpec& effectDef, const std::optional<FXPreset>& preset, const QUuid& owner)
{
    const AudioFX fx = makeHarmonvaleFX(effectDef, preset ? preset->values : ParamValues {});
    // The prefix marks the code as a catalogue effect. The finished effect's parameters are noted
    // here, where the built-in kinds note the preset as given.
    if (const AudioEditHooks& h = audioEditHooks(model); model.clip(owner) && h.noteAudioFXOnAll)
        h.noteAudioFXOnAll(QStringLiteral("harmonvale:") + effectDef.code, fx.params);
    append(model, owner, fx);
    QString status = QStringLiteral("Added ") + effectDef.name;
    if (preset)
        status += QStringLiteral(" (") + preset->name + QStringLiteral(")");
    model.setStatus(status + QStringLiteral(" to ") + ownerName(model, owner) + QStringLiteral("."));
    maybeOpenPanel(model, owner, fx.id);
}

void changeAudioFX(
    EditorDocument& model, const QUuid& owner, const QUuid& fx, const std::function<void(AudioFX&)>& edit)
{
    editChain(model, owner, [&](std::optional<QList<AudioFX>>& chain) {
        if (!chain)
            return false;
        const qsizetype i = indexOf(*chain, fx);
        if (i < 0)
            return false;
        // QList detaches on this write access, so the edit reaches only the copy. It counts as a
        // change whatever it does.
        edit((*chain)[i]);
        return true;
    });
}

void removeAudioFX(EditorDocument& model, const QUuid& owner, const QUuid& fx)
{
    editChain(model, owner, [&](std::optional<QList<AudioFX>>& chain) {
        if (!chain)
            return false;
        // Removing the last effect leaves an empty chain, not an absent one.
        return chain->removeIf([&fx](const AudioFX& f) { return f.id == fx; }) > 0;
    });
}

void moveAudioFX(EditorDocument& model, const QUuid& owner, const QUuid& fx, int by)
{
    editChain(model, owner, [&](std::optional<QList<AudioFX>>& chain) {
        if (!chain)
            return false;
        const qsizetype i = indexOf(*chain, fx);
        const qsizetype j = i + by;
        // The first test matters: an unknown effect has i = -1, and moving it by 1 would give a
        // valid-looking j = 0.
        if (i < 0 || j < 0 || j >= chain->size() || j == i)
            return false;
        // Swaps rather than shifts: moving A by 2 in A, B, C gives C, B, A.
        chain->swapItemsAt(i, j);
        return true;
    });
}

// Returns a copy, so changing the result does not touch the model; use changeAudioFX for that.
std::optional<AudioFX> audioFX(const EditorDocument& model, const QUuid& owner, const QUuid& fx)
{
    const auto chain = chainOf(model, owner);
    if (!chain)
        return std::nullopt;
    const qsizetype i = indexOf(*chain, fx);
    if (i < 0)
        return std::nullopt;
    return (*chain)[i];
}

std::optional<AudioFXKind> audioFXKindFor(const EditorDocument& model, const QUuid& fx)
{
    // Needs no owner, so it walks the whole project: each track's own chain, then its clips,
    // stopping at the first match.
    for (const Track& t : model.project().tracks) {
        if (t.audioFX)
            for (const AudioFX& f : *t.audioFX)
                if (f.id == fx)
                    return f.kind;
        for (const Clip& c : t.clips)
            if (c.audioFX)
                for (const AudioFX& f : *c.audioFX)
                    if (f.id == fx)
                        return f.kind;
    }
    return std::nullopt;
}

QString ownerName(const EditorDocument& model, const QUuid& owner)
{
    if (const auto clip = model.clip(owner))
        return clip->name;
    if (const Track* t = findTrack(model.project(), owner))
        return t->name;
    // An unknown owner gives an empty name.
    return QString();
}

} // namespace tx
