// The empty-timeline hint over the viewer's picture: a film-stack symbol and "Import media, then
// drag it onto the timeline." Transparent to the mouse. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/theme/look.h"

#include <QWidget>

namespace tx {

class ViewerHint : public QWidget, public Themed {
    Q_OBJECT
public:
    static inline const QString text = QStringLiteral("Import media, then drag it onto the timeline.");

    explicit ViewerHint(const Look& look, QWidget* parent = nullptr);
    void setLook(const Look& look) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

} // namespace tx
