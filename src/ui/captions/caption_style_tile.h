// One caption look in the Auto Captions sheet's grid: a 58-point sample of the look's words over
// a gradient and the look's name, marked in the theme's accent colour when selected. Clicking it
// picks the look. Main thread.
#pragma once

#include "tools/captions/caption_style.h"
#include "ui/theme/look.h"

#include <QAbstractButton>

namespace tx {

class CaptionStyleTile : public QAbstractButton {
    Q_OBJECT
public:
    CaptionStyleTile(const Captions::Style& style, const Look& look, QWidget* parent = nullptr);

    const Captions::Style& style() const { return style_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Captions::Style style_;
    Look look_;
    bool selected_ = false;
};

} // namespace tx
