#include "wire_captions.h"

#include "pending.h"

#include "model/app_folders.h"
#include "platform/speech/pocketsphinx_recognizer.h"
#include "platform/sys/defaults.h"
#include "tools/captions/caption_jobs.h"
#include "tools/captions/subtitle_commands.h"
#include "ui/captions/captions_sheet.h"
#include "ui/captions/captions_voice_menu_items.h"
#include "ui/theme/look.h"
#include "ui/timeline/timeline_sheets.h"

#include <QDir>

namespace tx {

namespace {

const QString voiceTools = QStringLiteral("Voice tools");

} // namespace

CaptionTools::~CaptionTools()
{
    jobs.reset();
}

std::shared_ptr<CaptionTools> installCaptions(Pending& pending, TimelineSheets& sheets)
{
    auto tools = std::make_shared<CaptionTools>();
    tools->recognizer = std::make_shared<PocketSphinxRecognizer>(
        QDir(AppFolders::support()).filePath(QStringLiteral("Speech Models")));
    CaptionJobs::Services services;
    services.recognizer = tools->recognizer.get();
    tools->jobs = std::make_unique<CaptionJobs>(services);

    CaptionTools* t = tools.get();
    pending.note(QStringLiteral("TimelineSheets.captionsVoiceItems"), voiceTools);
    std::function<void()> tellVoice = [&pending] { pending.tell(voiceTools); };
    sheets.captionsVoiceItems
        = [t, tellVoice](EditorModel& model, std::function<void(CaptionsVoiceSheet)> show) {
              const QList<MenuItem> voice {MenuItem::entry(QStringLiteral("Text to Speech\u2026"), tellVoice),
                  MenuItem::entry(QStringLiteral("Duck Music Under Voices\u2026"), tellVoice),
                  MenuItem::sub(QStringLiteral("Voice Changer (selected clip)"),
                      {MenuItem::entry(Pending::statusText(voiceTools), {}, false)})};
              return CaptionsVoiceMenuItems::items(model, *t->jobs, Defaults::standard(), show, voice);
          };
    // Only the captions sheet is built; the voice sheets say so instead of opening.
    pending.note(QStringLiteral("TimelineSheets.captionsVoiceSheet"), voiceTools);
    sheets.captionsVoiceSheet = [t, tellVoice](EditorModel& model, CaptionsVoiceSheet which,
                                    const TimelineSheets::Close& close) -> QWidget* {
        if (which != CaptionsVoiceSheet::captions) {
            tellVoice();
            return nullptr;
        }
        std::shared_ptr<SpeechRecognizer> recognizer = t->recognizer;
        const Look look = Look::named(
            Defaults::standard().string(QStringLiteral("look")).value_or(QStringLiteral("studio")));
        return new CaptionsSheet(
            model, *t->jobs, Defaults::standard(),
            [recognizer] { return Transcriber::languages(*recognizer); }, close, look);
    };
    return tools;
}

void addSubtitleMenuItems(QList<MenuDef>& menus, EditorModel& model)
{
    EditorModel* m = &model;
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
