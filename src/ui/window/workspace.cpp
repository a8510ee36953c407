/*
 * Joins the studio arrangement, the saved layouts and the client viewer behind one object. Saving
 * takes a snapshot from the arrangement and hands it to the layout store; loading goes the other
 * way. Changes to the store or the startup choice are announced through changed(), and messages go
 * to the editor model's status line if there is one. At launch either the startup layout or the
 * arrangement's own remembered state is brought back.
 */
#include "ui/window/workspace.h"

#include "editor/editor_document.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "ui/window/save_layout_prompt.h"
#include "ui/window/studio_geometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace tx {

namespace {

void setStatus(EditorDocument* model, const QString& text)
{
    if (model)
        model->setStatus(text);
}

} // namespace

// The arrangement is built last because it receives this workspace, whose other members must exist
// by then.
Workspace::Workspace(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , layouts_(defaults)
    , studio_(std::make_unique<StudioArrangement>(*this, defaults, [this] { emit changed(); }))
{
}

Workspace::~Workspace() = default;

void Workspace::setServices(Services services)
{
    services_ = std::move(services);
}

Scheduler& Workspace::scheduler() const
{
    return services_.scheduler ? *services_.scheduler : Scheduler::main();
}

void Workspace::setStartupWorkspace(const std::optional<QString>& name)
{
    layouts_.setStartup(name);
    emit changed();
}

void Workspace::restore()
{
    const std::optional<QString>& startup = layouts_.startup();
    // A startup name without a saved record falls through to the ordinary restore below.
    if (startup && layouts_.names().contains(*startup)) {
        // Copied because the startup choice can change before the delayed step runs; the guarded
        // pointer likewise covers the workspace being destroyed meanwhile.
        const QString name = *startup;
        QPointer<Workspace> self(this);
        scheduler().after(StudioGeometry::startupDelay, [self, name] {
            if (self)
                self->loadWorkspace(name);
        });
        return;
    }
    studio_->restore();
}

// --- screens ---

QList<ScreenInfo> Workspace::screens() const
{
    return services_.screens ? services_.screens() : desktopScreens();
}

QList<ScreenInfo> Workspace::desktopScreens()
{
    QList<QScreen*> all = QGuiApplication::screens();
    // The primary screen is moved to the front, since users of the list take its first entry as
    // the primary one.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    QList<ScreenInfo> out;
    for (QScreen* s : all)
        out.append({s->name(), QRectF(s->geometry()), QRectF(s->availableGeometry())});
    return out;
}

// --- saved layouts ---

void Workspace::saveWorkspace(const QString& typed)
{
    const QString name = WorkspaceLayouts::trimmed(typed);
    if (name.isEmpty())
        return;
    layouts_.save(name, studio_->capture());
    emit changed();
    setStatus(services_.model, QStringLiteral("Saved the workspace \"") + name + QStringLiteral("\"."));
}

void Workspace::loadWorkspace(const QString& name)
{
    const std::optional<SavedLayout> layout = layouts_.layout(name);
    if (!layout)
        return;
    studio_->apply(*layout);
    setStatus(services_.model, QStringLiteral("Layout \"") + name + QStringLiteral("\" loaded."));
    emit changed();
}

void Workspace::deleteWorkspace(const QString& name)
{
    layouts_.remove(name);
    emit changed();
}

void Workspace::promptSave()
{
    const std::optional<SaveAnswer> answer
        = services_.askSaveName ? services_.askSaveName() : SaveLayoutPrompt::ask(studio_->mainWindow());
    if (!answer)
        return;
    // Trimmed here as well as in saveWorkspace(), so the startup choice stores exactly the name
    // the record is saved under.
    const QString name = WorkspaceLayouts::trimmed(answer->name);
    if (name.isEmpty())
        return;
    saveWorkspace(name);
    if (answer->everyTime)
        setStartupWorkspace(name);
}

// --- client viewer ---

void Workspace::openClientViewer(const ScreenInfo& screen)
{
    // An open viewer is closed first, even when there is no model and no new one opens.
    client_.close();
    if (!services_.model)
        return;
    client_.open(screen, services_.clientContent);
    setStatus(services_.model,
        QStringLiteral("Client viewer is on ") + screen.name
            + QStringLiteral(". Press Esc there (or Window › Close Client Viewer) to close it."));
}

} // namespace tx
