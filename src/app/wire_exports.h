// Connects the export queue's desktop actions: the end-of-job sounds and showing a finished file
// in the file manager; and the editor's status line as where the export queue and the render meter
// report. Main thread.
#pragma once

namespace tx {

class EditorDocument;
class ExportQueue;
class Interaction;
class RenderMeter;

void installExportDesktop(ExportQueue& queue);

// The sentence at an export's end and the meter's slow-playback warning go to the document's status
// line (the warning also marks the model's interaction state hot); once the model is gone they go
// nowhere.
void installEditorStatus(
    ExportQueue& queue, RenderMeter& meter, EditorDocument& document, Interaction& interaction);

} // namespace tx
