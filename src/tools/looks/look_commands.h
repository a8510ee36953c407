// The retouch and fill commands: put a Retouch or Frame preset of the library on the selected clip
// or on every picture clip, or take them off again. One command is one assignment of the project
// (one undo step) and ends with a status sentence. Retouch effects sit after the Auto Enhance
// effects, the fill after the retouch, other effects after both. Main thread.
#pragma once

#include <QString>
#include <QStringList>

namespace tx {

class EditorModel;

// The ten Retouch preset names in menu order; the first four are offered for every clip.
const QStringList& retouchPresetNames();
// The five Frame preset names in menu order.
const QStringList& fillStyleNames();

void applyRetouch(EditorModel& model, const QString& name, bool everyClip);
void removeRetouch(EditorModel& model, bool everyClip);
void fillBlackBars(EditorModel& model, bool everyClip, const QString& style = QStringLiteral("Blur Fill"));
void removeBlurFill(EditorModel& model, bool everyClip);

} // namespace tx
