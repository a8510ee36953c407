// Plugs the window's desktop pieces into the editor model's services: the Qt dialogs and the
// recently used presets; and the readings the delegate's audio watchdog takes.
// Main thread.
#pragma once

#include "tx_delegate.h"

#include <QString>

namespace tx {

class FileDialogs;

struct EditorHooks;
struct EditorServices;

void installWindowHooks(EditorServices& services, FileDialogs& dialogs);
TXDelegate::Setup::Audio watchdogAudio();
// The top bar's summary of the version and catalogue sizes; the transitions are the hooks'.
QString windowSummary(const EditorHooks& hooks);

} // namespace tx
