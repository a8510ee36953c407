// The collage sheet's style controls: gap, border, border colour, rounded corners, the small
// picture's corner (picture in picture only), the colour behind the boxes (other layouts) and the
// sound. Every change the user makes goes to changed() with the whole style; setStyle() syncs the
// controls without writing anything back, so a stored value beyond a slider's range stays as it is
// until the user moves that slider. Main thread.
#pragma once

#include "tools/collage/collage_style.h"
#include "ui/inspector/color_well.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace tx {

class CollageStyleForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int steps = 100; // slider positions per pixel: continuous to the eye

    CollageStyleForm(ColorWell::Chooser choose, const Look& look, QWidget* parent = nullptr);

    // The style shown, whether the layout is picture in picture, and the gap slider's limit.
    void setStyle(const CollageStyle& style, bool isPiP, double maxGap);
    const CollageStyle& style() const { return style_; }

    QSlider* gapSlider() const { return gap_; }
    QSlider* borderSlider() const { return border_; }
    QSlider* cornerSlider() const { return corner_; }
    QLabel* gapLabel() const { return gapLabel_; }
    QLabel* borderLabel() const { return borderLabel_; }
    QLabel* cornerLabel() const { return cornerLabel_; }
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
    QSlider* gap_ = nullptr;
    QSlider* border_ = nullptr;
    QSlider* corner_ = nullptr;
    QLabel* gapLabel_ = nullptr;
    QLabel* borderLabel_ = nullptr;
    QLabel* cornerLabel_ = nullptr;
    ColorWell* borderColor_ = nullptr;
    ColorWell* gapColor_ = nullptr;
    QComboBox* pipCorner_ = nullptr;
    QLabel* pipCornerLabel_ = nullptr;
    QCheckBox* background_ = nullptr;
    QLabel* gapColorLabel_ = nullptr;
    QCheckBox* sound_ = nullptr;
};

} // namespace tx
