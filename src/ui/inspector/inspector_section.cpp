/*
 * Gets a clip's local time straight from the model's keyTime().
 */
#include "ui/inspector/inspector_section.h"

#include "editor/editor_model.h"

namespace tx {

double clipLocalTime(const EditorModel& model, const Clip& clip)
{
    return model.keyTime(clip);
}

} // namespace tx
