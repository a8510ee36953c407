// A small button showing a colour (over a checkerboard where it is translucent); a click asks the
// colour panel it was given for a new one, starting from the shown colour, and emits picked() with
// the answer unless the user cancelled. setColor() never emits. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

namespace tx {

class ColorWell : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    using Chooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    ColorWell(const QColor& color, Chooser choose, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

signals:
    void picked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    Chooser choose_;
    Look look_;
};

} // namespace tx
