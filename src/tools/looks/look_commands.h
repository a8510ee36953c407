// The retouch and fill commands: put a Retouch or Frame preset of the library on the selected clip
// or on every picture clip, or take them off again. One command is one scoped edit of the model
// (one undo step, never on a locked track) and ends with a status sentence, a refusal among them. Retouch
// effects sit after the Auto Enhance effects, the fill after the retouch, other effects after both. Main
// thread.
#pragma once

#include "editor/edit_result.h"

#include <QString>
#include <QStringList>

namespace tx {

class EditorDocument;

// The ten Retouch preset names in menu order; the first four are offered for every clip.
const QStringList& retouchPresetNames();
// The five Frame preset names in menu order.
const QStringList& fillStyleNames();

EditResult applyRetouch(EditorDocument& model, const QString& name, bool everyClip);
EditResult removeRetouch(EditorDocument& model, bool everyClip);
EditResult fillBlackBars(
    EditorDocument& model, bool everyClip, const QString& style = QStringLiteral("Blur Fill"));
EditResult removeBlurFill(EditorDocument& model, bool everyClip);

} // namespace tx
