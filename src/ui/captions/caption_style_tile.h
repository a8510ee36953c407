// One caption look in the Auto Captions sheet's grid: a 58-point sample of two caption words in
// the look's font, colours, shadow and box over a dark gradient, placed low when the look sits low
// on the screen, and the look's name, framed in the theme's accent colour when selected. Clicking
// it picks the look. Main thread.
#pragma once

#include "tools/captions/caption_style.h"
#include "ui/theme/look.h"

#include <QAbstractButton>
#include <optional>

namespace tx {

class CaptionStyleTile : public QAbstractButton {
    Q_OBJECT
public:
    CaptionStyleTile(const Captions::Style& style, const Look& look, QWidget* parent = nullptr);

    // What the sample caption shows for a look.
    struct Sample {
        QString first; // "The" or "THE", in the text colour
        QString second; // "word" or "WORD", in the highlight colour unless the look shows lines
        QColor firstColor, secondColor;
        bool bold = false; // weight above 0.65
        QColor shadow; // black at 0.9 with an outline or shadow, else transparent
        double shadowRadius = 2; // 0.8 with an outline
        bool atBottom = false; // a look placed below -0.1 sits 8 points above the bottom
        std::optional<QColor> box; // the look's background behind the words
    };
    static Sample sample(const Captions::Style& style);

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
