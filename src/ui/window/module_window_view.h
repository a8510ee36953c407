// The content of a module window: the theme's background and, 8 points in, the module's own view
// (the browser's panel, the viewer, the inspector or the timeline), made from the same parts the
// main window's compact layout uses. Its least size is 320 wide and 220 high, the timeline 430
// high with the docked mixer and 270 without. The look repaints it; a change of the interface
// scale makes the module's view anew. Main thread only.
#pragma once

#include "ui/window/main_view.h"
#include "ui/window/module.h"

#include <QWidget>

namespace tx {

class EditorModel;
class SettingsHub;

class ModuleWindowView : public QWidget {
    Q_OBJECT
public:
    // The setup is the main view's: its hub, settings and the modules' hosted parts.
    ModuleWindowView(
        Module module, EditorModel& model, const MainView::Setup& setup, QWidget* parent = nullptr);

    static QSize minimumFor(Module module, bool mixerDocked);
    Module module() const { return module_; }
    QWidget* moduleView() const { return view_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    Module module_;
    EditorModel& model_;
    MainView::Setup setup_;
    SettingsHub& settings_;
    QWidget* view_ = nullptr;
    double builtScale_ = 0;
};

} // namespace tx
