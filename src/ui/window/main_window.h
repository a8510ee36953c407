// The main window, "main": the window title is the product line, 1500 × 940 by default (less on a
// smaller screen, centred, its decoration inside the available area), the menu bar above and
// MainView as content. The application ends when it closes. Main thread only.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>

namespace tx {

class MainView;
class Workspace;
struct MenuDef;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1500;
    static constexpr int defaultHeight = 940;

    // The window brings back `workspace`'s saved arrangement when it first shows.
    MainWindow(MainView* view, Workspace& workspace, const QList<MenuDef>& menus, QWidget* parent = nullptr);
    MainView* view() const { return view_; }

    // The content frame of the first start: the default size centred in the available area, cut
    // to fit with the decoration around it.
    static QRect firstFrame(const QRect& available, const QMargins& decoration);
    // Places the window at its first frame on the primary screen (before it is first shown), and
    // again once the window manager has framed it, with the decoration it measured.
    void placeFirst();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainView* view_;
    Workspace& workspace_;
    bool welcomed_ = false;
};

} // namespace tx
