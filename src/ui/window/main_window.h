// The main window, "main": the window title is the product line, 1500 × 940 by default, the menu
// bar above and MainView as content. The application ends when it closes. Main thread only.
#pragma once

#include <QMainWindow>

namespace tx {

class MainView;
struct MenuDef;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1500;
    static constexpr int defaultHeight = 940;

    MainWindow(MainView* view, const QList<MenuDef>& menus, QWidget* parent = nullptr);
    MainView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainView* view_;
    bool welcomed_ = false;
};

} // namespace tx
