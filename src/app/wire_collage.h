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
class MediaServices;
struct TimelineSheets;

// host gives the main view once it exists (the sheets are shown over its window), model the
// editor model.
std::unique_ptr<LookToolsBSheets> installCollage(TimelineSheets& sheets,
    const std::shared_ptr<MediaServices>& media, std::function<QWidget*()> host,
    std::function<EditorModel*()> model, LookToolsBSheets::Make makeCover);

} // namespace tx
