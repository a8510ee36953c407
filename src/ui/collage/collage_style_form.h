// The collage sheet's style controls: gap, border, border colour, rounded corners, the small
// picture's corner (picture in picture only), the colour behind the boxes (other layouts) and the
// sound. Every change the user makes goes to changed() with the whole style; setStyle() syncs the
// controls without writing anything back, so a stored value beyond a slider's range stays as it is
// (and its read-out shows it) until the user moves that slider. Main thread.
#pragma once

#include "tools/collage/collage_style.h"
#include "ui/inspector/color_well.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace tx {

class ValueRow;

class CollageStyleForm : public QWidget {
    Q_OBJECT
public:
    CollageStyleForm(ColorWell::Chooser choose, const Look& look, QWidget* parent = nullptr);

    // The style shown, whether the layout is picture in picture, and the gap slider's limit.
    void setStyle(const CollageStyle& style, bool isPiP, double maxGap);
    const CollageStyle& style() const { return style_; }

    // Gap, border and rounded corners, in pixels.
    ValueRow* gapRow() const { return gap_; }
    ValueRow* borderRow() const { return border_; }
    ValueRow* cornerRow() const { return corner_; }
    ColorWell* borderColor() const { return borderColor_; }
    ColorWell* gapColor() const { return gapColor_; }
    QComboBox* pipCorner() const { return pipCorner_; }
    QCheckBox* background() const { return background_; }
    QCheckBox* sound() const { return sound_; }
    // Row labels that show and hide with their controls.
    QLabel* pipCornerLabel() const { return pipCornerLabel_; }
    QLabel* gapColorLabel() const { return gapColorLabel_; }

signals:
    void changed(const CollageStyle& style);

private:
    void sync();
    void edited();

    CollageStyle style_;
    bool isPiP_ = false;
    ValueRow* gap_ = nullptr;
    ValueRow* border_ = nullptr;
    ValueRow* corner_ = nullptr;
    ColorWell* borderColor_ = nullptr;
    ColorWell* gapColor_ = nullptr;
    QComboBox* pipCorner_ = nullptr;
    QLabel* pipCornerLabel_ = nullptr;
    QCheckBox* background_ = nullptr;
    QLabel* gapColorLabel_ = nullptr;
    QCheckBox* sound_ = nullptr;
};

} // namespace tx
