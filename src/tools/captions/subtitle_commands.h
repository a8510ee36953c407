// The editor model's subtitle commands: every caption of the project written to an SRT file
// chosen in a save panel, and the cues of an SRT file placed on the "Captions" track in the last
// used look. Both run on the main thread and wait for their panel (the model's file dialogs).
#pragma once

namespace tx {

class Defaults;
class EditorModel;

namespace SubtitleCommands {

void exportSRT(EditorModel& model);
// defaults: where the last used look is read.
void importSRT(EditorModel& model, const Defaults& defaults);

} // namespace SubtitleCommands

} // namespace tx
