// The miniature of a look: a 72-point card in the look's background with a panel bar carrying a
// timecode, video, title and audio clip shapes and an accent dot, outlined in the accent when
// selected, and the look's name under it as plain text. Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QWidget>

namespace tx {

class ThemeSwatch : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardHeight = 72;

    ThemeSwatch(const Look& look, bool selected, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    bool selected() const { return selected_; }
    void setLook(const Look& look);
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont nameFont() const;

    Look look_;
    bool selected_;
};

} // namespace tx
