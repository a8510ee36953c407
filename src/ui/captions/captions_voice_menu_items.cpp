/*
 * Assembles menu entries whose actions run later, when the user picks one, and by then items() has
 * returned. Each action therefore carries what it needs: pointers to the document, jobs and
 * defaults, or its own copy of the show callback.
 */
#include "ui/captions/captions_voice_menu_items.h"

#include "tools/captions/caption_jobs.h"
#include "tools/captions/subtitle_commands.h"

namespace tx::CaptionsVoiceMenuItems {

QList<MenuItem> items(EditorDocument& model, CaptionJobs& jobs, Defaults& defaults,
    const std::function<void(CaptionsVoiceSheet)>& show, const QList<MenuItem>& voiceItems)
{
    // Captured as pointers so that the actions work on the caller's objects and not on copies.
    // Those objects must outlive the returned list.
    EditorDocument* m = &model;
    CaptionJobs* j = &jobs;
    Defaults* d = &defaults;
    QList<MenuItem> list;
    if (jobs.running())
        list.append(MenuItem::entry(stopCaptions, [j] { j->stop(); }));
    else
        list.append(MenuItem::entry(autoCaptions, [show] { show(CaptionsVoiceSheet::captions); }));

    QList<MenuItem> looks;
    // Keeps only the style's id and looks the style up when the entry is chosen.
    for (const Captions::Style& s : Captions::styles())
        looks.append(MenuItem::entry(s.name,
            [m, j, id = s.id] { (void)CaptionCommands::restyleCaptions(*m, *j, Captions::style(id)); }));
    list.append(MenuItem::sub(captionsMenu,
        {MenuItem::sub(restyleMenu, looks),
            MenuItem::entry(removeHighlight, [m] { (void)CaptionCommands::removeWordHighlights(*m); }),
            MenuItem::divider(), MenuItem::entry(exportSubtitles, [m] { SubtitleCommands::exportSRT(*m); }),
            MenuItem::entry(importSubtitles, [m, d] { SubtitleCommands::importSRT(*m, *d); })}));
    list.append(MenuItem::divider());
    list.append(voiceItems);
    return list;
}

} // namespace tx::CaptionsVoiceMenuItems
