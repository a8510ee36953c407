// The little key in each module's header that moves the module into its own window and back
// (Workspace::toggle). Its symbol and tooltip follow the workspace: "rectangle.portrait.and.arrow.
// right" while docked, "…arrow.forward" while undocked. 22 × 18 points on a dark rounded plate.
// Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/theme/look.h"
#include "ui/window/module.h"

#include <QAbstractButton>

namespace tx {

class Workspace;

class UndockKey : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    UndockKey(Module module, const Look& look, Workspace& workspace, QWidget* parent = nullptr);

    static QString symbol(bool docked);
    static QString tip(Module module, bool docked);
    QString symbol() const;
    Module module() const { return module_; }

    void setLook(const Look& look) override;
    QSize sizeHint() const override { return {22, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    Module module_;
    Look look_;
    Workspace& workspace_;
};

} // namespace tx
