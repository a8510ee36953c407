// The small icon button of an effect row: a symbol of our icon set at size 9 in the look's soft
// colour, centred in 20 × 18 points over a rounded dark well (black at 30 %). Its accessible name
// is the symbol's name. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QAbstractButton>

namespace tx {

class MiniButton : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    MiniButton(const QString& symbol, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor ink_;
};

} // namespace tx
