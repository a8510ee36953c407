// The "Speed" section of the clip inspector for a movie or sound clip: a logarithmic speed slider
// from 0.1× to 100× with its read-out (the speed is set when the drag ends; a click on the read-out
// takes a typed speed), preset speed buttons and a typed speed, the footage line, the ramp menu
// with the curve editor while the clip has a ramp, the pitch switch (with sound), Reverse and
// Freeze Frame (with pictures) and the smooth slow-motion picker for a slowed clip without a ramp.
// While a smooth render is in place the section shows only that and the button that turns it off.
// Holds no document data: every control calls one model operation. Stills, titles and solids show
// no section. Main thread only.
#pragma once

#include "model/clip.h"
#include "model/media_item.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"
#include "ui/kit/value_control.h"

#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tx {

class EditorModel;
class SliderTrack;
class SpeedCurveEditor;

class SpeedSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    static inline const QList<double> presetSpeeds {0.25, 0.5, 1, 2, 4};
    static inline const QList<SpeedPoint> customRamp {{0, 1}, {0.5, 0.5}, {1, 1}};

    SpeedSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;
    // Stays hidden, whoever shows it, while the clip's media is missing or a still.
    void setVisible(bool visible) override;

    // A typed speed: "×" and "x" removed, then the whole rest as a decimal number; none otherwise.
    static std::optional<double> typedSpeed(const QString& text);
    // The speed a slider position (log10) sets: 10^position rounded to two decimals.
    static double sliderSpeed(double position);
    // The slider's typed-value field in speeds ("2.5", "2.5×", "2.5x") over its logarithmic
    // position.
    static ValueControl::Scale speedScale();

    SliderTrack* slider() const { return slider_; }
    QLabel* readout() const { return readout_; }
    QLineEdit* typed() const { return typed_; }
    QList<QPushButton*> presetButtons() const { return presets_; }
    QLabel* footage() const { return footage_; }
    QPushButton* rampButton() const { return ramp_; }
    SpeedCurveEditor* curve() const { return curve_; }
    QCheckBox* pitch() const { return pitch_; }
    QPushButton* reverseButton() const { return reverse_; }
    QPushButton* freezeButton() const { return freeze_; }
    QComboBox* smoothPicker() const { return smooth_; }
    QLabel* smoothLine() const { return smoothLine_; }
    QPushButton* smoothOff() const { return smoothOff_; }
    std::optional<double> draggedPosition() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void buildSmooth();
    void buildControls(const MediaItem& media);
    // The rows buildControls() lays out, top to bottom.
    QHBoxLayout* speedRow();
    QHBoxLayout* presetRow();
    QHBoxLayout* rampRow();
    // Reverse, Freeze Frame and, while slowed down without a ramp, smooth slow motion.
    void addVideoTools(QVBoxLayout* column);
    void commitDrag();
    void updateFreeze();

    EditorModel& model_;
    Clip clip_;
    Look look_;
    std::optional<MediaItem> media_;
    bool shows_ = true;
    std::optional<double> dragging_;
    QWidget* body_ = nullptr;
    SliderTrack* slider_ = nullptr;
    QLabel* readout_ = nullptr;
    QLineEdit* typed_ = nullptr;
    QList<QPushButton*> presets_;
    QLabel* footage_ = nullptr;
    QPushButton* ramp_ = nullptr;
    SpeedCurveEditor* curve_ = nullptr;
    QCheckBox* pitch_ = nullptr;
    QPushButton* reverse_ = nullptr;
    QPushButton* freeze_ = nullptr;
    QComboBox* smooth_ = nullptr;
    QLabel* smoothLine_ = nullptr;
    QPushButton* smoothOff_ = nullptr;
};

} // namespace tx
