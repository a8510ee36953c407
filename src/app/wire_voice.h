// Connects the voice tools: the eSpeak NG synthesiser (one engine thread for the whole program),
// the voice entries of the TOOLS menu's captions block (Text to Speech…, Duck Music Under
// Voices…, the Voice Changer submenu) and the speech and ducking sheets. Recordings go to
// "<support>/Voice" and become ordinary media items, so the preview and exports play them with
// nothing more. Main thread.
#pragma once

#include "tools/voice/add_speech.h"
#include "ui/timeline/timeline_sheets.h"

#include <memory>

namespace tx {

class EditorDocument;
class EditorModel;
class SpeechSynthesizer;

struct VoiceWiring {
    std::shared_ptr<SpeechSynthesizer> synth;
    SpeechServices services;

    // The voice entries after the captions block's divider.
    QList<MenuItem> items(EditorDocument& model, const std::function<void(CaptionsVoiceSheet)>& show) const;
    // The speech or ducking sheet; null for the captions sheet, which is not a voice tool.
    QWidget* sheet(EditorModel& model, CaptionsVoiceSheet which, TimelineSheets::Close close) const;
};

// The synthesiser starts here; it lives as long as the App.
std::shared_ptr<VoiceWiring> installVoice();

} // namespace tx
