// The body of one audio effect's floating panel: the effect's description, the bypass switch,
// the presets menu, Reset and Remove, the equaliser's curve (for the 8-band EQ), the live meters
// of a catalogue effect, one control per parameter and, for noise reduction, a note on its use.
// It looks its effect up by owner and id whenever the project changes and shows the stored values
// in place (a slider under the mouse lives through its drag); every control writes one key
// through one changeAudioFX call. It keeps no values of its own. Main thread only.
#pragma once

#include "model/audio_fx.h"
#include "model/param_descriptor.h"
#include "ui/kit/themed.h"
#include "ui/kit/value_control.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tx {

class EditorDocument;
class EQCurve;

class AudioFXPanelBody : public QWidget, public Themed {
    Q_OBJECT
public:
    // The live meter row of a catalogue effect instance (made by the mixer library).
    using Meters = std::function<QWidget*(const QUuid& fxID, const Look& look)>;

    static constexpr int labelWidth = 130; // points
    static constexpr int readoutWidth = 64; // points
    static constexpr int metersHeight = 76; // points
    static inline const QString denoiseNote = QStringLiteral(
        "It learns the steady background noise by itself in the first moments, so start playback a little "
        "before the part you're fixing. Raise Reduction for more cleanup; lower it if voices sound watery.");

    AudioFXPanelBody(EditorDocument& model, const QUuid& owner, const QUuid& fxID, const Look& look,
        Meters meters = {}, QWidget* parent = nullptr);

    void setLook(const Look& look) override;

    // Slider position in 0 … 1 for a value, and back (logarithmic parameters need min > 0).
    static double toSlider(const ParamDescriptor& desc, double value);
    static double fromSlider(const ParamDescriptor& desc, double position);
    // The slider's typed-value field in the parameter's own value and the units format() writes
    // ("-12", "-12 dB", "2.5 kHz", "50%" of a fraction), over its 0 … 1 position.
    static ValueControl::Scale scale(const ParamDescriptor& desc);
    static inline const QString sliderTip
        = QStringLiteral("Drag to change it, with Shift for a finer drag. Double-click for its default; "
                         "click the value to type one.");
    // The value text by the parameter's unit, in the C locale.
    static QString format(const ParamDescriptor& desc, double value);
    // The choice a stored value selects: rounded, halves away from zero.
    static int choiceIndex(double value);

    const AudioFX& fx() const { return fx_; }
    QLabel* blurb() const { return blurb_; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    QToolButton* presetsMenu() const { return presets_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* removeButton() const { return remove_; }
    EQCurve* curve() const { return curve_; }
    QWidget* meters() const { return meters_; }
    QLabel* note() const { return note_; }
    // The control of a parameter (QComboBox, QCheckBox or SliderTrack) and its value text (sliders
    // only); null when the effect has no such key.
    QWidget* control(const QString& key) const;
    QLabel* readout(const QString& key) const;

private:
    struct Row {
        ParamDescriptor desc;
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        QWidget* control = nullptr;
        QLabel* readout = nullptr;
    };

    void follow();
    void showFX(const AudioFX& fx);
    void rebuildRows();
    Row makeRow(const ParamDescriptor& desc);
    void store(const QString& key, double value);

    EditorDocument& model_;
    QUuid owner_;
    QUuid fxID_;
    AudioFX fx_;
    Look look_;
    Meters makeMeters_;
    QLabel* blurb_;
    QCheckBox* enabled_;
    QToolButton* presets_;
    QPushButton* reset_;
    QPushButton* remove_;
    EQCurve* curve_ = nullptr;
    QWidget* meters_ = nullptr;
    QVBoxLayout* rowsLayout_;
    QList<Row> rows_;
    QLabel* note_;
};

} // namespace tx
