// Add Speech: records a typed text with a voice into a new WAV file in the background, then puts
// it in the media bin and as an audio clip at the playhead (the playhead when asked) on the first
// free audio track, or on a new track "Voice", in one undo step. Main thread, except the
// recording, which runs on the synthesiser's engine thread.
#pragma once

#include "editor/edit_result.h"

#include <QString>
#include <functional>

namespace tx {

class Clock;
class EditorModel;
class SpeechSynthesizer;

struct SpeechServices {
    SpeechSynthesizer* synth = nullptr;
    const Clock* clock = nullptr; // file dates and the rendering's watchdog
    std::function<QString()> folder; // where recordings go, created on demand
};

namespace VoiceTools {

// "Voice: " and the first 32 characters of the trimmed text, with "…" when it is longer.
QString speechName(const QString& trimmed);
// Refused (on the status line) for an empty text; else unchanged until the recording is back.
// Never stopped by locks: with every audio track locked or busy the voice gets a track of its own.
EditResult addSpeech(EditorModel& model, const SpeechServices& services, const QString& text,
    const QString& voiceID, double rate, double pitch);

} // namespace VoiceTools

} // namespace tx
