// One row of the HISTORY panel: a marker (a right-pointing triangle on the current row, a small
// dot on the others), "n. label", a tinted plate on the current row, future rows at 45 % opacity.
// The whole row is clickable. Main thread only.
#pragma once

#include "editor/history_rows.h"
#include "ui/kit/themed.h"

#include <QAbstractButton>

namespace tx {

class HistoryRowButton : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    HistoryRowButton(const HistoryRow& row, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // Repaints only when the row differs.
    void setRow(const HistoryRow& row);
    const HistoryRow& row() const { return row_; }
    QString marker() const;
    double opacity() const { return row_.future ? 0.45 : 1.0; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont rowFont() const;

    HistoryRow row_;
    Look look_;
};

} // namespace tx
