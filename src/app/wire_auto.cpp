#include "wire_auto.h"

#include "editor/editor_model.h"
#include "tools/auto/auto_edit_run.h"
#include "ui/auto/auto_edit_sheet.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/timeline_sheets.h"

#include <QPointer>

namespace tx {

void installAuto(TimelineSheets& sheets, AutoEditRun& run)
{
    sheets.autoItems = [](EditorModel&, const TimelineSheets::Show& showAutoEdit) {
        QList<MenuItem> items;
        items << MenuItem::entry(QStringLiteral("Auto Edit\u2026"), showAutoEdit);
        return items;
    };
    sheets.autoEditSheet = [&run](EditorModel& model, const TimelineSheets::Close& close) -> QWidget* {
        QPointer<EditorModel> guard(&model);
        auto make = [&run, guard](const AutoRecipe& recipe, const std::optional<QUuid>& musicID, int count,
                        std::optional<double> length) {
            if (guard)
                run.run(*guard, recipe, musicID, count, length);
        };
        return new AutoEditSheet(model, SettingsHub::shared().look(), make, close);
    };
}

} // namespace tx
