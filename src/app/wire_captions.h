// Connects the captions: the recogniser (Moonshine for English, PocketSphinx for the models a user
// puts under "<support>/Speech Models/<locale>/", both in the speech program, a child process), the
// one caption job, the captions block of the TOOLS menu with its Auto Captions sheet, and the
// subtitle entries of the File menu. Caption clips are title clips, so the preview and exports draw
// them with nothing more. The voice entries of the same block (text to speech, ducking, voice
// changer) and their sheets come from the voice tools. Main thread.
#pragma once

#include "ui/window/menu_bar_model.h"

#include <QString>
#include <memory>

namespace tx {

class CaptionJobs;
class Clock;
class EditorDocument;
class SpeechRecognizer;
struct TimelineSheets;
struct VoiceWiring;

// What a test may set of the captions: the speech program and the clock its loading is timed on.
struct CaptionOptions {
    QString speechProgram; // empty: "tavrix-speech" beside the running program
    Clock* clock = nullptr; // null: the system clock
};

struct CaptionTools {
    std::shared_ptr<SpeechRecognizer> recognizer;
    std::unique_ptr<CaptionJobs> jobs; // goes before the recogniser it listens with
    ~CaptionTools();
};

// Sets the captions hooks of the timeline sheets; the tools live as long as the App.
std::shared_ptr<CaptionTools> installCaptions(
    TimelineSheets& sheets, std::shared_ptr<const VoiceWiring> voice, const CaptionOptions& options = {});
// Adds the subtitle entries to the File menu, after "Export Movie".
void addSubtitleMenuItems(QList<MenuDef>& menus, EditorDocument& model);

} // namespace tx
