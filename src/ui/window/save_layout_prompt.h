// The modal alert that asks for a layout's name: "Save this layout", a name field and the
// "Open Tavrix with this layout every time" checkbox, "Save" as the default button. Main thread.
#pragma once

#include "ui/window/workspace.h"

namespace tx::SaveLayoutPrompt {

// The answer, or none unless the alert ends with "Save".
std::optional<Workspace::SaveAnswer> ask(QWidget* parent);

} // namespace tx::SaveLayoutPrompt
