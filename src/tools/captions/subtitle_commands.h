// The editor model's subtitle commands: every caption of the project written to an SRT file
// chosen in a save panel, and the cues of an SRT file placed on the "Captions" track in the last
// used look. Both run on the main thread and wait for their panel (the model's file dialogs);
// the import then reads, parses, builds and places the captions in a copy of the project's tracks
// on the global thread pool, and the model's scheduler hands the finished tracks back to be swapped
// in as one undo step (the captions are placed anew if the tracks changed meanwhile). Only a
// regular file of at most Captions::srtReadLimit bytes is read (a larger one is refused as too
// large, naming the limit); cues outside the timeline are left out with a message.
#pragma once

namespace tx {

class Defaults;
class EditorDocument;

namespace SubtitleCommands {

void exportSRT(EditorDocument& model);
// defaults: where the last used look is read.
void importSRT(EditorDocument& model, const Defaults& defaults);

} // namespace SubtitleCommands

} // namespace tx
