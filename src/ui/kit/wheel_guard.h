// The mouse wheel over a control that holds a setting (a combo box, a spin box, a slider, a kit
// ValueControl) scrolls the panel the control sits in unless the control has the keyboard focus:
// a wheel rolled to scroll down a long inspector, panel, sheet or mixer changes none of the
// settings that pass under the pointer. One filter on the application serves every such control,
// whoever made it; a control with the focus (clicked or tabbed to) takes the wheel as before, and
// the wheel no longer hands such a control the focus. Main thread only.
#pragma once

class QWidget;

namespace tx::WheelGuard {

// Installs the filter on the application once (later calls do nothing); it goes with the
// application object. Controls made before the call lose their wheel focus too.
void install();

// Whether the wheel over this widget goes past it to the panel it sits in: a control holding a
// setting that does not have the keyboard focus. A scroll bar is no such control.
bool passesOver(const QWidget* widget);

} // namespace tx::WheelGuard
