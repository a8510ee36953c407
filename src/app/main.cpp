// Tavrix: the composition root. Creates the services and wires them.
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "model/autosave.h"
#include "model/error_log.h"
#include "preview_wiring.h"
#include "render/export_queue.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavrix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));

    // The log, with crash, signal, freeze and memory monitoring. A desktop asking the program to
    // end (SIGTERM, SIGINT, SIGHUP) flushes the crash-recovery session before quitting.
    tx::ErrorLog::shared().start([] { tx::Autosave::shared().flush(); });

    // The editor model on the real preview: builds on the media layer, frames from its player.
    tx::EditorServices services;
    const std::shared_ptr<tx::Player> player = tx::installPreview(services);
    services.hooks.exportQueue = &tx::ExportQueue::shared();
    tx::EditorModel model(std::move(services));
    tx::EditorModel::setShared(&model);

    std::puts("Tavrix is built. The editor window is not part of this build yet.");
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int code = app.exec();
    tx::EditorModel::setShared(nullptr);
    tx::ErrorLog::shared().flush();
    return code;
}
