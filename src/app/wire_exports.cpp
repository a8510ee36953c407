#include "wire_exports.h"

#include "export_reveal.h"
#include "export_sounds.h"

#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "render/export_queue.h"
#include "render/render_meter.h"

#include <QPointer>

namespace tx {

void installExportDesktop(ExportQueue& queue)
{
    ExportDesktopHooks& desktop = queue.desktop();
    desktop.playSound = [](const QString& sound) { ExportSounds::play(sound); };
    desktop.reveal = [](const QUrl& url) { revealInFileManager(url); };
}

void installEditorStatus(ExportQueue& queue, RenderMeter& meter, EditorModel& model)
{
    // The queue and the meter may outlive this model (both are the process's by default).
    const QPointer<EditorModel> weak(&model);
    queue.setStatusSink([weak](const QString& text) {
        if (weak)
            weak->setStatus(text);
    });
    meter.setHooks({[weak](const QString& status) {
                        if (weak) {
                            weak->interaction().setHot(true);
                            weak->setStatus(status);
                        }
                    },
        [weak] {
            if (weak && weak->interaction().hot())
                weak->interaction().setHot(false);
        }});
}

} // namespace tx
