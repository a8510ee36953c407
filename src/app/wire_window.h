// Plugs the window's desktop pieces into the editor model's services: the Qt dialogs and the
// recently used presets; and the readings the delegate's audio watchdog takes.
// Main thread.
#pragma once

#include "tx_delegate.h"

#include <QString>

class QWidget;

namespace tx {

class EditorModel;
class FileDialogs;

struct EditorServices;

void installWindowHooks(EditorServices& services, FileDialogs& dialogs);
TXDelegate::Setup::Audio watchdogAudio();
// The settings window: an empty shell until the settings arrive; one window, brought to the front.
void openSettings(QWidget* parent);
// The top bar's summary of the version and catalogue sizes.
QString windowSummary(EditorModel& model);

} // namespace tx
