// Plugs the collage tool into the program: the collage and cover block at the end of the
// timeline's TOOLS menu, and the presenter that shows the collage sheet and the cover maker's sheet
// (made by `makeCover`) over the main window. Main thread.
#pragma once

#include "ui/collage/look_tools_b_sheets.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace tx {

class EditorModel;
class LookToolsB;
class MediaServices;
class ThemeStore;
struct TimelineSheets;

// The collage and cover block of the TOOLS menu; its entries set the flags of `tools`.
void installCollageItems(TimelineSheets& sheets, LookToolsB& tools);

// The presenter of the collage sheet on `model` and of the cover maker's sheet, shown over
// `host`'s window while the flags of `tools` (which outlive it) are set. The collage sheet takes
// its look among the built-in ones and the user's themes of `themes`, which outlives the presenter.
std::unique_ptr<LookToolsBSheets> connectCollage(const std::shared_ptr<MediaServices>& media, QWidget& host,
    EditorModel& model, LookToolsB& tools, LookToolsBSheets::Make makeCover, const ThemeStore& themes);

} // namespace tx
