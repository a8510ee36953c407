// The captions and voice block at the top of the timeline's TOOLS menu: "Auto Captions…" (or
// "■ Stop Making Captions" while a job runs), the "Captions" submenu with restyle, highlight
// removal and the subtitle file commands, then the voice entries handed in by the caller. Built
// afresh each time the menu opens, so the first entry follows the job. Main thread.
#pragma once

#include "ui/timeline/menu_item.h"
#include "ui/timeline/timeline_sheets.h"

#include <functional>

namespace tx {

class CaptionJobs;
class Defaults;
class EditorDocument;

namespace CaptionsVoiceMenuItems {

inline const QString autoCaptions = QStringLiteral("Auto Captions\u2026");
inline const QString stopCaptions = QStringLiteral("\u25A0 Stop Making Captions");
inline const QString captionsMenu = QStringLiteral("Captions");
inline const QString restyleMenu = QStringLiteral("Restyle All Captions");
inline const QString removeHighlight = QStringLiteral("Remove Word Highlight");
inline const QString exportSubtitles = QStringLiteral("Export Captions as Subtitles (.srt)\u2026");
inline const QString importSubtitles = QStringLiteral("Import Subtitles (.srt)\u2026");

// voiceItems: the entries after the divider (text to speech, ducking, voice changer).
QList<MenuItem> items(EditorDocument& model, CaptionJobs& jobs, Defaults& defaults,
    const std::function<void(CaptionsVoiceSheet)>& show, const QList<MenuItem>& voiceItems);

} // namespace CaptionsVoiceMenuItems

} // namespace tx
