// Stands in the compact layout for the viewer or the timeline while that module lives in a window
// of its own: the module's symbol, "<title> is in its own window" and a button that docks it back.
// Main thread only.
#pragma once

#include "ui/kit/panel.h"
#include "ui/window/module.h"

class QPushButton;

namespace tx {

class Workspace;

class UndockedPlaceholder : public Panel {
    Q_OBJECT
public:
    UndockedPlaceholder(Module module, const Look& look, Workspace& workspace, QWidget* parent = nullptr);

    static QString message(Module module);
    Module module() const { return module_; }
    QPushButton* dockButton() const { return dock_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Module module_;
    QPushButton* dock_;
};

} // namespace tx
