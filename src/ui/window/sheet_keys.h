// The menu bar's command keys (Ctrl, Alt or Meta held) inside a window-modal sheet. While a sheet
// is up the desktop counts its parent window, and so the menu bar, as blocked, so Qt no longer
// lets the bar's application-wide shortcuts fire; the sheet gets one action per command key that
// finds the bar's item with that key when pressed and runs it. The bar is read at the press, so
// menus made anew on opening (the Window menu) are followed. Main thread only.
#pragma once

class QMenuBar;
class QWidget;

namespace tx::SheetMenuKeys {

// Gives `sheet` the command keys of `bar` as it reads now; the actions are the sheet's children.
void install(QWidget* sheet, QMenuBar* bar);

} // namespace tx::SheetMenuKeys
