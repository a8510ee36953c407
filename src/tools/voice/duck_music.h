// Duck Music Under Voices: proposes the music track, listens to the clips with sound on the other
// tracks (off the main thread, on copies) and writes ducked volume lines into the music track's
// clips in one undo step. Main thread, except the listening.
#pragma once

#include "editor/edit_result.h"
#include "platform/sys/background_job.h"
#include "tools/voice/ducker.h"

#include <QUuid>
#include <optional>

namespace tx {

class EditorDocument;
struct Project;

namespace VoiceTools {

// The voice tools' background work (listening, recording): at most two jobs at once.
JobLane& pool();

// Among the audio tracks holding clips, the one whose longest clip is longest (the first of
// equals); none without such a track.
std::optional<QUuid> defaultMusicTrackID(const Project& project);
// Refused, with an alert, when there is no music track, it is locked, or nothing else has sound;
// else unchanged until the listening is back.
EditResult duckMusic(EditorDocument& model, const QUuid& trackID, const Ducker::Settings& settings);

} // namespace VoiceTools

} // namespace tx
