// Operations that change every matching clip of the current timeline in one project change: a
// look on every picture clip, every transition's length, a title at either end, fades at both
// ends. Parked sequences are not touched. Main thread, like every operation of the editor model.
#pragma once

#include <QString>

namespace tx {

class EditorModel;

// The effect preset of that identifier on every media clip of every unlocked video track; an
// unknown identifier changes nothing and says nothing.
void applyEffectToAll(EditorModel& model, const QString& presetID);
// Every incoming transition becomes min(half its clip, seconds) long. No status.
void setAllTransitionLengths(EditorModel& model, double seconds);
// A title from the template of that name (the first template when none matches) with the text,
// at 0 or ending with the timeline; the playhead stays where it was. Two project changes.
void addTitleAt(EditorModel& model, const QString& templateName, const QString& text, bool atEnd);
// Fades in the clips that open the timeline and fades out those that close it.
void fadeEnds(EditorModel& model, double seconds);

} // namespace tx
