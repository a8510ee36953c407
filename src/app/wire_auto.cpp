/*
 * Fills two hooks of the timeline sheets: the builder of the AUTO menu and the maker of the Auto
 * Edit sheet. The tool entries work directly on the model, whereas the sheet passes the chosen
 * recipe, song, count and length to the runner. The model and the recorder are held through
 * QPointers and may go first; the runner is held by reference and must outlive these callbacks.
 */
#include "wire_auto.h"

#include "editor/editor_model.h"
#include "tools/auto/action_recorder.h"
#include "tools/auto/auto_edit_run.h"
#include "tools/auto/auto_tools.h"
#include "tools/auto/batch_operations.h"
#include "ui/auto/auto_edit_sheet.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/timeline_sheets.h"

#include <QPointer>

namespace tx {

void installAuto(TimelineSheets& sheets, AutoEditRun& run, ActionRecorder& recorder)
{
    // Replaces the builder that was there, so wiring that adds to the menu must come after this
    // call.
    sheets.autoItems = [recorder = QPointer<ActionRecorder>(&recorder)](
                           EditorModel& model, const TimelineSheets::Show& showAutoEdit) {
        QPointer<EditorModel> m(&model);
        QPointer<ActionRecorder> rec = recorder;
        // The clip choice is taken when an item is chosen: the selected clip, else the whole timeline.
        auto choice = [m]() -> std::optional<QUuid> {
            // m is not tested here: each entry that uses choice() tests it first.
            const auto clip = m->selectedClip();
            return clip ? std::optional<QUuid>(clip->id) : std::nullopt;
        };
        auto beats = [m, rec](int every, bool downbeats, bool cut) {
            // The outer call fixes the settings and returns the entry's action: beats(4, false,
            // true) gives one that calls beatSync with every = 4, downbeats off and cutting on.
            return [=] {
                if (m)
                    (void)beatSync(*m, every, downbeats, cut, rec);
            };
        };
        auto silence = [m, rec, choice](double db, double length) {
            return [=] {
                if (m)
                    (void)silenceCut(*m, choice(), db, length, 0.12, rec);
            };
        };
        QList<MenuItem> items;
        items << MenuItem::entry(QStringLiteral("Auto Edit\u2026"), showAutoEdit);
        items << MenuItem::divider();
        items << MenuItem::sub(QStringLiteral("Beat Sync (cut the video to the song)"),
            {MenuItem::entry(QStringLiteral("On every beat"), beats(1, false, true)),
                MenuItem::entry(QStringLiteral("Every 2 beats"), beats(2, false, true)),
                MenuItem::entry(QStringLiteral("Every 4 beats"), beats(4, false, true)),
                MenuItem::entry(QStringLiteral("On the strong beats (bar starts)"), beats(1, true, true)),
                MenuItem::divider(),
                MenuItem::entry(QStringLiteral("Only add beat markers (no cuts)"), beats(1, false, false))});
        items << MenuItem::entry(
            QStringLiteral("Scene Detect (split at every camera change)"), [m, rec, choice] {
                if (m)
                    (void)sceneDetect(*m, choice(), 0.5, rec);
            });
        // From Gentle to Tight the level rises from -45 to -35 and the length falls from 1.0 to
        // 0.35, so more pauses qualify.
        items << MenuItem::sub(QStringLiteral("Silence Cut (remove pauses in talking)"),
            {MenuItem::entry(QStringLiteral("Gentle (only long pauses)"), silence(-45, 1.0)),
                MenuItem::entry(QStringLiteral("Normal"), silence(-40, 0.6)),
                MenuItem::entry(QStringLiteral("Tight (every pause)"), silence(-35, 0.35))});
        items << MenuItem::entry(
            QStringLiteral("Auto Enhance (fix exposure, contrast, colour)"), [m, rec, choice] {
                if (m)
                    (void)autoEnhance(*m, choice(), 1.0, rec);
            });
        items << MenuItem::entry(QStringLiteral("Fade In and Out at the Ends"), [m, rec] {
            if (m)
                (void)fadeEnds(*m, 1.0, rec);
        });
        return items;
    };
    sheets.autoEditSheet = [&run](EditorModel& model, const TimelineSheets::Close& close) -> QWidget* {
        QPointer<EditorModel> guard(&model);
        auto make = [&run, guard](const AutoRecipe& recipe, const std::optional<QUuid>& musicID, int count,
                        std::optional<double> length) {
            // The sheet may call back after the model is gone; the request is then dropped.
            if (guard)
                run.run(*guard, recipe, musicID, count, length);
        };
        // The look is read at each opening, so a new sheet takes the settings of that moment.
        return new AutoEditSheet(model, SettingsHub::shared().look(), make, close);
    };
}

} // namespace tx
