// Effect presets and transitions on clips and cuts. A cut's transition belongs to the clip after
// it (its transitionIn).
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/effect_preset_ref.h"
#include "editor/recorded_edit.h"
#include "editor/track_cuts.h"
#include "editor/transition_preset_ref.h"

#include "editor/timecode.h"
#include "platform/sys/defaults.h"

#include <algorithm>

namespace tx {

namespace {

// The floating panels open on their own unless the user turned that off; anything but a Boolean
// in the setting counts as on.
bool autoOpenPanels()
{
    // An unset value falls back to true, so only a stored false keeps the panels shut.
    return Defaults::standard().boolValue(QStringLiteral("tx.autoPanels")).value_or(true);
}

// Half the clip, at most one second.
void putTransition(Clip& clip, const TransitionPresetRef& preset)
{
    // Built from scratch and then assigned whole, so a transition already on the clip loses its
    // own length and parameters along with its preset.
    TransitionInstance t;
    t.presetID = preset.id;
    t.engine = preset.engine;
    t.params = preset.params;
    // The length comes from the clip, not the preset: a clip of 3 s gets 1.0 s, one of 0.8 s gets
    // 0.4 s.
    t.duration = std::min(clip.duration / 2, 1.0);
    clip.transitionIn = t;
}

// Searches track by track and returns the first clip with the id, or null. The pointer leads into
// the project passed in, so inside an edit it must be taken from the copy the change receives,
// never from project_. `track` is written only on a hit.
Clip* findClip(Project& project, const QUuid& id, Track** track = nullptr)
{
    for (Track& t : project.tracks)
        for (Clip& c : t.clips)
            if (c.id == id) {
                if (track)
                    *track = &t;
                return &c;
            }
    return nullptr;
}

// Putting a transition where there was none adds one; over one it replaces its settings.
QString transitionLabel(bool replacing)
{
    return replacing ? QStringLiteral("Adjust transition") : QStringLiteral("Add transition");
}

// The inspector's edits of one clip's effects and transition: the clip's own track, whose lock
// does not stop a value set in the inspector.
EditScope inspectedClip(const QUuid& clipID)
{
    EditScope scope = holdingClips({clipID});
    scope.lockCounts = false;
    return scope;
}

QString plural(qsizetype n)
{
    return n == 1 ? QString() : QStringLiteral("s");
}

// A transition put on one clip is reported with the clip's name and the time of its start, the
// cut it leads in from: the two halves of a clip cut in two carry the same name.
QString addedInto(const TransitionPresetRef& preset, const Clip& clip, std::int64_t fps)
{
    return QStringLiteral("Added ") + preset.name + QStringLiteral(" into ") + clip.name
        + QStringLiteral(" at ") + Timecode::string(clip.start, int(fps)) + u'.';
}

} // namespace

// Works on the selected clip; a clip named by the caller is selected first, so both ways in share
// one path. Panel, recent list and recording follow only when the edit was not refused.
EditResult EditorModel::apply(const EffectPresetRef& preset, std::optional<QUuid> clipID)
{
    if (clipID)
        setSelection(Selection::clip(*clipID));
    // A copy taken before the edit. The change must find the clip again by id in its own project.
    const std::optional<Clip> selected = selectedClip();
    if (!selected)
        return shown(EditResult::refused(QStringLiteral("Select a clip first, then pick an effect.")));
    // Made once, outside the change, because the ids of the instances appended to the clip are
    // needed again below to open the panel on the first of them.
    const QList<EffectInstance> added = preset.instances();
    const EditResult result
        = shown(edit(QStringLiteral("Add effect"), holdingClips({selected->id}), [&](Project& p) {
              if (Clip* c = findClip(p, selected->id))
                  c->effects.append(added);
          }));
    if (result.refusedEdit())
        return result;
    setStatus(QStringLiteral("Added ") + preset.name + u'.');
    // A preset may yield no instances; then there is no effect to open a panel on.
    if (autoOpenPanels() && !added.isEmpty() && hooks_->openEffectPanel)
        hooks_->openEffectPanel(selected->id, added.first().id);
    if (hooks_->noteRecentPreset)
        hooks_->noteRecentPreset(preset.id);
    if (hooks_->recordAction)
        hooks_->recordAction(RecordedEdit {RecordedEdit::EffectOnAll {preset.id}});
    return result;
}

// The target is chosen in order: the clip named by the caller, else the selected cuts, else the
// selected clip.
EditResult EditorModel::applyTransition(const TransitionPresetRef& preset, std::optional<QUuid> clipID)
{
    if (!clipID && !selectedCuts_.isEmpty())
        return applyTransitionToCuts(preset, selectedCuts_.values());
    if (clipID)
        setSelection(Selection::clip(*clipID));
    const std::optional<Clip> selected = selectedClip();
    if (!selected)
        return shown(EditResult::refused(QStringLiteral("Select the clip the transition should lead into.")));
    const EditResult result = shown(edit(
        transitionLabel(selected->transitionIn.has_value()), holdingClips({selected->id}), [&](Project& p) {
            if (Clip* c = findClip(p, selected->id))
                putTransition(*c, preset);
        }));
    if (result.refusedEdit())
        return result;
    // `selected` predates the edit, which is enough here: the transition changes neither the
    // clip's name nor its start.
    setStatus(addedInto(preset, *selected, project_.settings.fps));
    if (autoOpenPanels() && hooks_->openTransitionPanel)
        hooks_->openTransitionPanel(selected->id);
    return result;
}

QList<Cut> EditorModel::cuts(int trackIndex) const
{
    return trackCuts(project_, trackIndex);
}

QList<Cut> EditorModel::allCuts() const
{
    return allTrackCuts(project_);
}

// With the extend key held, a click toggles the cut in the set and leaves the clip selection
// alone. A plain click makes it the only selected cut and also selects the clip after it, the one
// that carries the transition.
void EditorModel::clickCut(const Cut& cut)
{
    const bool extend = hooks_->extendSelectionHeld && hooks_->extendSelectionHeld();
    if (extend) {
        QSet<QUuid> set = selectedCuts_;
        if (set.contains(cut.id()))
            set.remove(cut.id());
        else
            set.insert(cut.id());
        setSelectedCuts(set);
    } else {
        setSelectedCuts({cut.id()});
        setSelection(Selection::clip(cut.after));
    }
    seek(cut.t, SeekMode::exact);
    if (selectedCuts_.size() < 2)
        setStatus(QStringLiteral("Cut selected. Drop or double-click a transition to put it here."));
    else
        setStatus(QString::number(selectedCuts_.size())
            + QStringLiteral(" cuts selected. Pick a transition to put it on all of them."));
}

// Cut ids are matched against clip ids, since a cut is known by the clip after it. All the
// transitions go on in one edit, so they make one undo step, and clips on tracks the scope does
// not allow are passed over.
EditResult EditorModel::applyTransitionToCuts(const TransitionPresetRef& preset, const QList<QUuid>& cutIDs)
{
    int n = 0;
    bool replacing = true;
    std::optional<Clip> only; // the clip after the cut, when there is one
    const QSet<QUuid> ids(cutIDs.cbegin(), cutIDs.cend());
    EditScope scope = holdingClips(ids);
    scope.refusal = QStringLiteral("Those cuts are on locked tracks.");
    // The label says whether every transition put replaces one; it is named once the change ran.
    QString label;
    // `label` is still empty here. tryEdit takes it by reference and first reads it after the
    // change has run, so the text set inside the lambda is the one that counts.
    const EditResult result = shown(tryEdit(label, scope, [&](Project& p) {
        for (Track& track : p.tracks) {
            // Needed even though the scope is passed to tryEdit: touching one track it does not
            // allow would make tryEdit refuse the whole edit, including the cuts on the other
            // tracks.
            if (!scope.allows(track))
                continue;
            for (Clip& c : track.clips)
                if (ids.contains(c.id)) {
                    // Stays true only while each clip met so far had a transition. With three cuts
                    // of which one is bare, it ends false and the label is "Add transition".
                    replacing = replacing && c.transitionIn.has_value();
                    putTransition(c, preset);
                    // Overwritten at each hit, so it stands for the clip only when n ends at 1,
                    // the one case that reads it below.
                    only = c;
                    ++n;
                }
        }
        label = transitionLabel(replacing);
        // A non-empty text makes tryEdit refuse and discard the changed copy; an empty one lets it
        // go on.
        return n == 0 ? QStringLiteral("Those cuts are on locked tracks.") : QString();
    }));
    // n is 0 both when the scope shut the edit out before the change ran and when no clip matched.
    // shown() has then already put the refusal on the status line.
    if (!result.changed && n == 0)
        return result;
    if (n == 1)
        setStatus(addedInto(preset, *only, project_.settings.fps));
    else
        setStatus(QStringLiteral("Added ") + preset.name + QStringLiteral(" to ") + QString::number(n)
            + QStringLiteral(" cuts."));
    return result;
}

// Without a track index the cuts of all tracks are taken. The status text comes from
// applyTransitionToCuts.
EditResult EditorModel::applyTransitionToAllCuts(
    const TransitionPresetRef& preset, std::optional<int> trackIndex)
{
    const QList<Cut> found = trackIndex ? cuts(*trackIndex) : allCuts();
    if (found.isEmpty())
        return shown(EditResult::refused(QStringLiteral("There are no cuts yet. Split some clips first.")));
    QList<QUuid> ids;
    for (const Cut& c : found)
        ids.append(c.id());
    const EditResult result = applyTransitionToCuts(preset, ids);
    if (hooks_->recordAction)
        hooks_->recordAction(RecordedEdit {RecordedEdit::TransitionOnAllCuts {preset.id, 1.0}});
    return result;
}

EditResult EditorModel::removeTransition(const QUuid& clipID)
{
    return edit(QStringLiteral("Remove transition"), inspectedClip(clipID), [&clipID](Project& p) {
        if (Clip* c = findClip(p, clipID))
            c->transitionIn.reset();
    });
}

// The checks on the current clip come first because the change dereferences both the clip and its
// transition without testing them; it runs on a copy of the same project. The "Adjust" label lets
// recordChange merge quick successive calls, as from a dragged slider, into one undo step.
EditResult EditorModel::setTransitionLength(const QUuid& clipID, double seconds)
{
    const std::optional<Clip> c = clip(clipID);
    if (!c || !c->transitionIn)
        return EditResult::unchanged();
    return edit(QStringLiteral("Adjust transition"), inspectedClip(clipID),
        [&](Project& p) { findClip(p, clipID)->transitionIn->duration = seconds; });
}

// Does one thing per call, in this precedence: remove, then set enabled, then move. A `move` of -1
// swaps the effect with the one before it.
EditResult EditorModel::setEffect(
    const QUuid& clipID, const QUuid& effectID, std::optional<bool> enabled, bool remove, int move)
{
    const std::optional<Clip> found = clip(clipID);
    if (!found)
        return EditResult::unchanged();
    const auto at = std::find_if(found->effects.cbegin(), found->effects.cend(),
        [&](const EffectInstance& e) { return e.id == effectID; });
    if (at == found->effects.cend())
        return EditResult::unchanged();
    // The index found in the current clip also holds in the change, which gets a fresh copy of the
    // same project.
    const qsizetype i = at - found->effects.cbegin();
    return edit(remove ? QStringLiteral("Remove effect") : QStringLiteral("Adjust effect"),
        inspectedClip(clipID), [&](Project& p) {
            Clip* c = findClip(p, clipID);
            // A move past either end does nothing: with three effects, i = 2 and move = 1 give 3,
            // which is not below the size.
            if (remove)
                c->effects.removeAt(i);
            else if (enabled)
                c->effects[i].enabled = *enabled;
            else if (move != 0 && i + move >= 0 && i + move < c->effects.size())
                c->effects.swapItemsAt(i, i + move);
        });
}

// locate() is asked first because the change uses the found clip without a null test.
EditResult EditorModel::clearEffects(const QUuid& clipID)
{
    if (!locate(clipID))
        return EditResult::unchanged();
    return edit(QStringLiteral("Remove effect"), inspectedClip(clipID),
        [&clipID](Project& p) { findClip(p, clipID)->effects.clear(); });
}

// Replaces the effects of the other clips on the track with copies of this clip's list; their
// former effects are not kept.
EditResult EditorModel::copyEffectsToTrack(const QUuid& clipID)
{
    const auto at = locate(clipID);
    if (!at)
        return EditResult::unchanged();
    const Track& own = project_.tracks[at->track];
    // The list and the name are copied out, since `own` refers into project_, which the edit
    // replaces, and both are needed for the status text afterwards.
    const QList<EffectInstance> effects = own.clips[at->clip].effects;
    const QString trackName = own.name;
    qsizetype before = 0;
    qsizetype after = 0;
    QString label;
    const EditResult result = shown(edit(label, onTrack(own.id), [&](Project& p) {
        for (Clip& c : p.tracks[at->track].clips) {
            if (c.id == clipID)
                continue;
            before += c.effects.size();
            after += effects.size();
            c.effects = effects;
            // Fresh ids, so that an effect id names one effect on one clip rather than its copies
            // along the whole track.
            for (EffectInstance& e : c.effects)
                e.id = QUuid::createUuid();
        }
        // Named by the change in the total, and read by the edit only after this. If the source
        // has 2 effects and two other clips have 1 and 0, before is 1 and after is 4: "Add
        // effect".
        label = after > before ? QStringLiteral("Add effect")
            : after < before   ? QStringLiteral("Remove effect")
                               : QStringLiteral("Adjust effect");
    }));
    if (result.refusedEdit())
        return result;
    setStatus(QStringLiteral("Copied ") + QString::number(effects.size()) + QStringLiteral(" effect")
        + plural(effects.size()) + QStringLiteral(" to every clip on ") + trackName + u'.');
    return result;
}

} // namespace tx
