// The transitions tab without widgets: the catalogue grouped by category, the header and the hint
// that follows the selected cuts, and whether "Add" can act. Main thread only.
#pragma once

#include "editor/transition_preset_ref.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace tx {

class EditorDocument;

namespace TransitionList {

inline const QString dragHint = QStringLiteral(
    "Drag a transition onto a cut (the little scissors tab between two clips) or onto the clip it "
    "leads into. Shift+click several cuts, then double-click a transition to put it on all of them.");
inline const QString addToSelected = QStringLiteral("Add to Selected Cut(s) / Clip");
inline const QString putOnEveryCut = QStringLiteral("Put on Every Cut");

struct Section {
    QString category;
    QList<TransitionPresetRef> presets; // catalogue order
};

// "56 transitions".
QString header(qsizetype count);
// One section per distinct category, in ascending order of the category text compared as plain
// strings; each holds its own presets only, in catalogue order.
QList<Section> sections(const QList<TransitionPresetRef>& presets);

struct Hint {
    QString text;
    bool accent = false; // the selected-cuts form, drawn in the accent colour
};
Hint hint(qsizetype selectedCuts);
// "Add" acts with a selected clip or at least one selected cut.
bool canAdd(const EditorDocument& model);
// The catalogue the model was given, in its order.
QList<TransitionPresetRef> catalogue(const EditorDocument& model);

} // namespace TransitionList

} // namespace tx
