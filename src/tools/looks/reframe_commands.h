// The Auto Reframe commands of the editor model: reframe the selected clip or every clip of the
// sequence that needs it, or copy the sequence into a new tab of another shape and reframe the
// copy. They check their input on the main thread, analyse and plan every clip on one background
// job (the analysis fanning out over its own workers) with a running percentage in the status
// line, and write all plans back as one assignment with a summary. Making a new version takes
// three undo steps: the new tab, the switch to it, and the reframe. Main thread.
#pragma once

#include "editor/edit_result.h"
#include "platform/sys/background_job.h"
#include "tools/looks/reframe_shape.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tx {

class EditorModel;
class SubjectDetector;

// What every run uses to find subjects and how many processors it counts on (which sets how many
// decoders run at once, so results may differ slightly between machines with another count). The
// program sets the standard detectors and the machine's count; a test sets a fake and a fixed count.
struct ReframeSetup {
    std::shared_ptr<SubjectDetector> detector;
    int processors = 1;
};
void setReframeSetup(ReframeSetup setup);
ReframeSetup reframeSetup();

// The background jobs run here (as many at once as there are usable processors); a test waits on it.
JobLane& reframeJobPool();

// Each answers at once: refused (and shown) when there is nothing to reframe or its clips' tracks
// are locked; changed when a new version was made; else unchanged while the analysis runs. The
// reframe is one scoped edit "Auto Reframe" when the analysis is back.
EditResult autoReframe(EditorModel& model, bool everyClip, const ReframeOptions& options = {});
EditResult makeReframedVersion(
    EditorModel& model, int width, int height, const QString& label, const ReframeOptions& options = {});
// The shape's size for the current project settings, then makeReframedVersion with its label.
EditResult makeShapeVersion(
    const ReframeShape& shape, EditorModel& model, const ReframeOptions& options = {});

} // namespace tx
