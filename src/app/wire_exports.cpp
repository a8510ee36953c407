#include "wire_exports.h"

#include "export_reveal.h"
#include "export_sounds.h"

#include "render/export_queue.h"

namespace tx {

void installExportDesktop(ExportQueue& queue)
{
    ExportDesktopHooks& desktop = queue.desktop();
    desktop.playSound = [](const QString& sound) { ExportSounds::play(sound); };
    desktop.reveal = [](const QUrl& url) { revealInFileManager(url); };
}

} // namespace tx
