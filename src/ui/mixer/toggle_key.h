// The mute ("M") and solo ("S") keys of the mixer strips: a heavy letter on a small rounded key,
// filled with its lit colour and a black letter while on, dark with the soft colour while off.
// Clicking emits clicked(); the owner sets the on state from the project. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QAbstractButton>

namespace tx {

class ToggleKey : public QAbstractButton, public Themed {
    Q_OBJECT
public:
    ToggleKey(const QString& title, QColor lit, QSize size, double fontSize, const Look& look,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setOn(bool on);
    bool on() const { return on_; }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor lit_;
    QSize size_;
    double fontSize_;
    Look look_;
    bool on_ = false;
};

} // namespace tx
