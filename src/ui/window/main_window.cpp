#include "ui/window/main_window.h"

#include "ui/kit/screen_fit.h"
#include "ui/window/brand.h"
#include "ui/window/main_view.h"
#include "ui/window/menu_bar_model.h"
#include "ui/window/workspace.h"

#include <QMenuBar>

namespace tx {

MainWindow::MainWindow(MainView* view, Workspace& workspace, const QList<MenuDef>& menus, QWidget* parent)
    : QMainWindow(parent)
    , view_(view)
    , workspace_(workspace)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(Brand::line);
    MenuBarModel::install(menuBar(), menus);
    setCentralWidget(view);
    resize(defaultWidth, defaultHeight);
}

QRect MainWindow::firstFrame(const QRect& available, const QMargins& decoration)
{
    QRect frame(0, 0, defaultWidth, defaultHeight);
    if (available.isEmpty())
        return frame;
    frame.moveCenter(available.marginsRemoved(decoration).center());
    return ScreenFit::fitted(frame, decoration, available);
}

void MainWindow::placeFirst()
{
    const QList<QRect> areas = ScreenFit::availableAreas();
    if (areas.isEmpty())
        return;
    const QRect area = areas.first();
    setGeometry(firstFrame(area, ScreenFit::decoration(this)));
    // Placed with a decoration assumed larger than most: once the window manager has framed the
    // window, a first frame cut to fit takes the room the real decoration leaves.
    ScreenFit::whenFramed(this, [this, area](const QMargins& decoration) {
        const QRect grown = firstFrame(area, decoration);
        if (grown.height() > height() || grown.width() > width())
            setGeometry(grown);
    });
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A newly reported main window brings back the saved arrangement, once per window.
    if (workspace_.mainWindow() != this) {
        workspace_.setMainWindow(this);
        workspace_.restore();
    }
    if (!welcomed_) {
        welcomed_ = true;
        view_->welcome();
    }
}

} // namespace tx
