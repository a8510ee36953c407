// A module's own window: an ordinary titled, closable, resizable window titled
// "Tavrix · <module title>", whose content the workspace supplies. It tells its workspace when the
// user moves, resizes or closes it; once detached (the workspace docks the module itself) it
// reports nothing. Main thread only.
#pragma once

#include "ui/window/module.h"

#include <QWidget>

namespace tx {

class Workspace;

class ModuleWindow : public QWidget {
    Q_OBJECT
public:
    ModuleWindow(Module module, Workspace& workspace);

    static QString title(Module module);
    Module module() const { return module_; }
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);
    // The workspace no longer hears of this window (it is docking the module itself).
    void detach() { workspace_ = nullptr; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Module module_;
    Workspace* workspace_;
    QWidget* content_ = nullptr;
};

} // namespace tx
