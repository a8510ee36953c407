#include "ui/window/main_window.h"

#include "ui/window/brand.h"
#include "ui/window/main_view.h"
#include "ui/window/menu_bar_model.h"
#include "ui/window/workspace.h"

#include <QMenuBar>

namespace tx {

MainWindow::MainWindow(MainView* view, const QList<MenuDef>& menus, QWidget* parent)
    : QMainWindow(parent)
    , view_(view)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(Brand::line);
    MenuBarModel::install(menuBar(), menus);
    setCentralWidget(view);
    resize(defaultWidth, defaultHeight);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (Workspace::shared().mainWindow() != this)
        Workspace::shared().setMainWindow(this);
    if (!welcomed_) {
        welcomed_ = true;
        view_->welcome();
    }
}

} // namespace tx
