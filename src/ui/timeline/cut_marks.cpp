/*
 * Handles clicks, drops and the context menu of cut marks, and tells which marks are lit. The id
 * in cut.after is what the selected set holds and what edits are given. A dropped transition
 * passes from drop() through the queue to dropTransition(), which reads the selection at that
 * moment, not at the time of the drop. Menu actions likewise read the selection and the cuts when
 * chosen.
 */
#include "ui/timeline/cut_marks.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "ui/kit/payload.h"
#include "ui/timeline/lane_drop.h"

namespace tx {

bool CutMarks::lit(const EditorModel& model, const Cut& cut, bool targeted)
{
    return targeted || model.selectedCuts().contains(cut.after);
}

QString CutMarks::help(const Cut& cut)
{
    return cut.hasTransition
        ? QStringLiteral("Cut with a transition. Click to select, right-click for options.")
        : QStringLiteral(
            "Cut. Drop a transition here, or click it and pick one. Shift+click to select several.");
}

void CutMarks::click(EditorModel& model, const Cut& cut, int clickCount)
{
    // A double click on a cut without a transition has no panel to open and is handled like a
    // single one.
    if (clickCount > 1 && cut.hasTransition) {
        if (model.hooks().openTransitionPanel)
            model.hooks().openTransitionPanel(cut.after);
        return;
    }
    model.clickCut(cut);
}

QList<QUuid> CutMarks::selectedInOrder(const EditorModel& model)
{
    // Walking allCuts() gives the order, which a QSet does not have, and also leaves out selected
    // ids that no longer belong to a cut.
    QList<QUuid> out;
    for (const Cut& cut : model.allCuts())
        if (model.selectedCuts().contains(cut.after))
            out.append(cut.after);
    return out;
}

void CutMarks::dropTransition(EditorModel& model, const TransitionPresetRef& preset, const Cut& cut)
{
    const QSet<QUuid>& selected = model.selectedCuts();
    // With cuts A and B selected, a drop on B changes both, while a drop on C changes C alone and
    // leaves the selection as it is.
    if (selected.size() > 1 && selected.contains(cut.after))
        showRefusal(model, model.applyTransitionToCuts(preset, selectedInOrder(model)));
    else
        showRefusal(model, model.applyTransitionToCuts(preset, {cut.after}));
}

bool CutMarks::drop(EditorModel& model, const TimelineDropServices& services, const Cut& cut,
    const QList<QUrl>& files, const QStringList& texts)
{
    // Tested first, so a drop that carries both files and strings is refused whole.
    if (!files.isEmpty())
        return false;
    LaneDrop::queueStrings(
        model, texts, [services, cut](EditorModel& m, const QString& kind, const QString& value) {
            // The drop was accepted before its strings were looked at, so a string of another
            // kind, or an id with no preset, is passed over without a message.
            if (kind != Payload::tr || !services.transitionByID)
                return;
            if (const std::optional<TransitionPresetRef> preset = services.transitionByID(value))
                dropTransition(m, *preset, cut);
        });
    return true;
}

QList<MenuItem> CutMarks::menu(EditorModel& model, const TimelineDropServices& services, const Cut& cut)
{
    // Copied so that the actions do not depend on the caller's cut, which may be gone when they
    // run.
    const QUuid after = cut.after;
    QList<MenuItem> items;
    items << MenuItem::entry(
        QStringLiteral("Select This Cut"), [&model, after] { model.setSelectedCuts({after}); });
    items << MenuItem::entry(QStringLiteral("Add to Selection"), [&model, after] {
        // A copy of the selection as it is when the item is chosen; the change reaches the model
        // only through setSelectedCuts().
        QSet<QUuid> cuts = model.selectedCuts();
        cuts.insert(after);
        model.setSelectedCuts(cuts);
    });
    items << MenuItem::entry(QStringLiteral("Select All Cuts"), [&model] {
        QSet<QUuid> cuts;
        for (const Cut& c : model.allCuts())
            cuts.insert(c.after);
        model.setSelectedCuts(cuts);
    });
    const QList<Track>& tracks = model.project().tracks;
    // The index is checked against the current tracks before it is used; a cut that matches none
    // just gets no crossfade item.
    if (cut.trackIndex >= 0 && cut.trackIndex < tracks.size()
        && tracks[cut.trackIndex].kind == TrackKind::audio)
        items << MenuItem::entry(
            QStringLiteral("Add Crossfade"), [&model, cut] { showRefusal(model, model.crossfade(cut)); });
    items << MenuItem::divider();
    items << MenuItem::entry(
        QStringLiteral("Remove Transition"), [&model, after] { (void)model.removeTransition(after); },
        cut.hasTransition);
    // The clip, its transition and the preset are each looked up again, and if one is not found
    // the item is left out. The preset is copied into the action because the local one ends with
    // this block.
    if (cut.hasTransition && services.transitionByID)
        if (const std::optional<Clip> clip = model.clip(after); clip && clip->transitionIn)
            if (const auto preset = services.transitionByID(clip->transitionIn->presetID))
                items << MenuItem::entry(
                    QStringLiteral("Use ") + preset->name + QStringLiteral(" on Every Cut"),
                    [&model, p = *preset] {
                        showRefusal(model, model.applyTransitionToAllCuts(p, std::nullopt));
                    });
    return items;
}

} // namespace tx
