// An empty module panel for the parts of the main window that later builds fill (the media
// browser, the inspector): the module's title and one line saying what will be there.
// Main thread only.
#pragma once

#include "ui/kit/panel.h"
#include "ui/window/module.h"

namespace tx {

class ModulePlaceholder : public Panel {
    Q_OBJECT
public:
    ModulePlaceholder(Module module, const Look& look, QWidget* parent = nullptr);

    static QString text(Module module);
    Module module() const { return module_; }

private:
    Module module_;
};

} // namespace tx
