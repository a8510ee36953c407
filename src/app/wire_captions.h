// Connects the captions: the recogniser (Moonshine for English, PocketSphinx for the models a user
// puts under "<support>/Speech Models/<locale>/", both in the speech program, a child process; the
// speech runtime's digests are kept in the caches folder as `digestCacheName`), the one caption job,
// the captions block of the TOOLS menu with its Auto Captions sheet, and the subtitle entries of the
// File menu. Caption clips are title clips, so the preview and exports draw them with nothing more.
// The voice entries of the same block (text to speech, ducking, voice changer) and their sheets come
// from the voice tools. At start the chunk folders that a caption job of a killed copy left in the
// temporary folder are removed off the main thread (Transcriber::sweepChunkFolders). Main thread.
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

// What a test may set of the captions: the speech program, the clock its loading is timed on and
// the folder of the chunk folders.
struct CaptionOptions {
    QString speechProgram; // empty: "tavrix-speech" beside the running program
    Clock* clock = nullptr; // null: the system clock
    QString temporaryRoot {}; // empty: the user's temporary folder
};

inline const QString digestCacheName = QStringLiteral("speech-runtime-digests");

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
