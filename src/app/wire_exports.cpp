#include "wire_exports.h"

#include "export_reveal.h"
#include "export_sounds.h"

#include "editor/editor_document.h"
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

void installEditorStatus(
    ExportQueue& queue, RenderMeter& meter, EditorDocument& document, Interaction& interaction)
{
    // The queue and the meter may outlive the model (both are the process's by default); the
    // interaction state is the model's and goes with it.
    const QPointer<EditorDocument> weak(&document);
    const QPointer<Interaction> state(&interaction);
    queue.setStatusSink([weak](const QString& text) {
        if (weak)
            weak->setStatus(text);
    });
    meter.setHooks({[weak, state](const QString& status) {
                        if (weak && state) {
                            state->setHot(true);
                            weak->setStatus(status);
                        }
                    },
        [state] {
            if (state && state->hot())
                state->setHot(false);
        }});
}

} // namespace tx
