// A menu button drawn as a hardware key: the key's gradient plate with a dark edge and the upper-case
// legend (body 10.5, black weight) centred on it, padded 8 points sideways and 4 up and down. A
// press opens its menu at once. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QToolButton>

namespace tx {

class MenuKey : public QToolButton, public Themed {
    Q_OBJECT
public:
    MenuKey(const QString& legend, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

    Look look_;
};

} // namespace tx
