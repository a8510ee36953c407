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
    // A newly reported main window brings back the saved arrangement, once per window.
    Workspace& ws = Workspace::shared();
    if (ws.mainWindow() != this) {
        ws.setMainWindow(this);
        ws.restore();
    }
    if (!welcomed_) {
        welcomed_ = true;
        view_->welcome();
    }
}

} // namespace tx
