// Plugs the collage tool into the program: the collage and cover block at the end of the
// timeline's TOOLS menu, and the presenter that shows the collage sheet over the main window. The
// cover maker is not in this version: its entry is disabled, and says so in its tooltip. Main
// thread.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace tx {

class EditorModel;
class LookToolsBSheets;
class MediaServices;
class Pending;
struct TimelineSheets;

// host gives the main view once it exists (the sheets are shown over its window), model the
// editor model.
std::unique_ptr<LookToolsBSheets> installCollage(Pending& pending, TimelineSheets& sheets,
    const std::shared_ptr<MediaServices>& media, std::function<QWidget*()> host,
    std::function<EditorModel*()> model);

} // namespace tx
