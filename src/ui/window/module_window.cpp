/*
 * Hosts one module's content in a top-level window and passes its moves, resizes and closing to
 * the workspace while workspace_ is set. Closing clears that pointer, so reporting ends there.
 */
#include "ui/window/module_window.h"

#include "ui/theme/spacing.h"
#include "ui/window/workspace.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace tx {

ModuleWindow::ModuleWindow(Module module, Workspace& workspace)
    : QWidget(nullptr, Qt::Window)
    , module_(module)
    , workspace_(&workspace)
{
    setObjectName(QStringLiteral("module.") + Modules::rawValue(module));
    setWindowTitle(title(module));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    resize(800, 500);
}

QString ModuleWindow::title(Module module)
{
    return QStringLiteral("Tavrix · ") + Modules::title(module);
}

void ModuleWindow::setContent(QWidget* content)
{
    // The window owns its content: the old widget is deleted here, so `content` must not be the
    // one already held. Null leaves the window empty.
    delete content_;
    content_ = content;
    if (content_)
        layout()->addWidget(content_);
}

void ModuleWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (workspace_ && isVisible())
        workspace_->windowDidMove(this);
}

void ModuleWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (workspace_ && isVisible())
        workspace_->windowDidResize(this);
}

void ModuleWindow::closeEvent(QCloseEvent* event)
{
    if (Workspace* ws = workspace_) {
        // Cleared before the call, so a move, resize or second close that the workspace causes
        // meanwhile is not reported back.
        workspace_ = nullptr;
        ws->windowWillClose(this);
    }
    QWidget::closeEvent(event);
}

} // namespace tx
