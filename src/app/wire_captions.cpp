/*
 * Builds the caption tools and hangs them on the timeline sheets and the File menu. One recogniser
 * serves one caption job, which both the menu block and the captions sheet use; the other sheets
 * of the block are passed on to the voice wiring, which must not be null. The sheets' callbacks
 * keep only a plain pointer to the tools, so the caller has to hold the returned shared_ptr as
 * long as they can run.
 */
#include "wire_captions.h"

#include "wire_voice.h"

#include "editor/editor_model.h"
#include "model/app_folders.h"
#include "platform/speech/on_device_recognizer.h"
#include "platform/sys/background_job.h"
#include "platform/sys/defaults.h"
#include "tools/captions/caption_jobs.h"
#include "tools/captions/subtitle_commands.h"
#include "tools/captions/transcriber.h"
#include "ui/captions/captions_sheet.h"
#include "ui/captions/captions_voice_menu_items.h"
#include "ui/theme/look.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/timeline_sheets.h"

#include <QDir>

namespace tx {

CaptionTools::~CaptionTools()
{
    // The jobs were given a plain pointer to the recogniser, so they are destroyed first, whatever
    // the order of the members.
    jobs.reset();
}

std::shared_ptr<CaptionTools> installCaptions(
    TimelineSheets& sheets, std::shared_ptr<const VoiceWiring> voice, const CaptionOptions& options)
{
    auto tools = std::make_shared<CaptionTools>();
    OnDeviceRecognizer::Options speech;
    speech.userModels = QDir(AppFolders::support()).filePath(QStringLiteral("Speech Models"));
    speech.program = options.speechProgram;
    speech.clock = options.clock;
    speech.digestCache = QDir(AppFolders::caches()).filePath(digestCacheName);
    tools->recognizer = std::make_shared<OnDeviceRecognizer>(speech);
    CaptionJobs::Services services;
    services.recognizer = tools->recognizer.get();
    services.temporaryRoot = options.temporaryRoot;
    tools->jobs = std::make_unique<CaptionJobs>(services);
    // The folder name is copied into the task, because options may be gone before it runs.
    BackgroundJobs::shared().start([root = options.temporaryRoot] { Transcriber::sweepChunkFolders(root); });

    CaptionTools* t = tools.get();
    std::shared_ptr<const VoiceWiring> v = std::move(voice);
    sheets.captionsVoiceItems = [t, v](EditorModel& model, std::function<void(CaptionsVoiceSheet)> show) {
        return CaptionsVoiceMenuItems::items(
            model, *t->jobs, Defaults::standard(), show, v->items(model, show));
    };
    sheets.captionsVoiceSheet = [t, v](EditorModel& model, CaptionsVoiceSheet which,
                                    const TimelineSheets::Close& close) -> QWidget* {
        if (which != CaptionsVoiceSheet::captions)
            return v->sheet(model, which, close);
        // The sheet's language callback shares ownership of the recogniser, while the jobs are
        // passed by reference and stay with the tools.
        std::shared_ptr<SpeechRecognizer> recognizer = t->recognizer;
        const Look look = SettingsHub::shared().look();
        return new CaptionsSheet(
            model, *t->jobs, Defaults::standard(),
            [recognizer] { return Transcriber::languages(*recognizer); }, close, look);
    };
    return tools;
}

void addSubtitleMenuItems(QList<MenuDef>& menus, EditorDocument& model)
{
    // The entries keep a plain pointer, so the model must outlive the menus. Without a menu titled
    // exactly "File" nothing is added, and a second call would add the entries twice.
    EditorDocument* m = &model;
    for (MenuDef& menu : menus) {
        if (menu.title != u"File")
            continue;
        menu.entries.append(MenuEntry::separator());
        menu.entries.append(MenuEntry::item(
            CaptionsVoiceMenuItems::exportSubtitles, [m] { SubtitleCommands::exportSRT(*m); }));
        menu.entries.append(MenuEntry::item(CaptionsVoiceMenuItems::importSubtitles,
            [m] { SubtitleCommands::importSRT(*m, Defaults::standard()); }));
    }
}

} // namespace tx
