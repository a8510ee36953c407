// The "Compositing" section: how the clip's picture lies over the layers below. The blend mode,
// "Replace Background…" (which selects this clip first, then runs the model's operation), the
// green/blue-screen keyer (chroma key on a hue with two presets, or luma key between two levels)
// and the shape mask with its keyframed centre and size, feather, invert and style rows. The
// keyer's and the mask's rows show only while each is on, and chroma or luma rows by the key's
// mode; hidden values stay in the clip as they were. Every change is one update of the clip
// through the model, assigning only the one field its control edits; switching the keyer or the
// mask on or off says so on the status line. Main thread only.
#pragma once

#include "editor/edit_result.h"
#include "model/clip.h"
#include "ui/inspector/color_well.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

#include <QList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;

namespace tx {

class EditorModel;
class KeyedSlider;
class MaskStyleControls;
class Segmented;
class ValueRow;

class CompositeSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    static inline const QString replaceTooltip
        = QStringLiteral("Removes the green and puts a picture or video of your choice behind it");

    CompositeSection(EditorModel& model, const Clip& clip, const Look& look, ColorWell::Chooser choose,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    QComboBox* blend() const { return blend_; }
    QAbstractButton* replaceBackground() const { return replace_; }
    QCheckBox* keyer() const { return keyer_; }
    QWidget* keyerRows() const { return keyerRows_; }
    Segmented* keyMode() const { return keyMode_; }
    QWidget* chromaRows() const { return chromaRows_; }
    QWidget* lumaRows() const { return lumaRows_; }
    QAbstractButton* greenScreen() const { return green_; }
    QAbstractButton* blueScreen() const { return blue_; }
    // "Key color", "Tolerance", "Softness", "Spill removal", "Low", "High", "Feather".
    ValueRow* row(const QString& label) const;
    QCheckBox* mask() const { return mask_; }
    QWidget* maskRows() const { return maskRows_; }
    Segmented* maskShape() const { return maskShape_; }
    // "Center X", "Center Y", "Width", "Height".
    KeyedSlider* maskSlider(const QString& label) const;
    QCheckBox* invert() const { return invert_; }
    MaskStyleControls* maskStyle() const { return style_; }

    // The status line after the keyer or the mask was switched: "Keyer on for "Beach"."
    static QString switchedText(const QString& what, bool on, const QString& clipName);

private:
    // Reports a switch of the keyer or the mask: its text when it changed the clip, else a refusal.
    void switched(const EditResult& result, const QString& what, bool on);
    // The keyer's rows (mode, chroma presets and sliders, luma sliders) and the mask's rows.
    QWidget* buildKeyer();
    QWidget* buildMask(ColorWell::Chooser choose);
    ValueRow* keyRow(const QString& label, double KeySettings::*member, double lo, double hi);

    EditorModel& model_;
    Clip clip_;
    Look look_;
    QLabel* blendLabel_;
    QComboBox* blend_;
    QAbstractButton* replace_;
    QCheckBox* keyer_;
    QWidget* keyerRows_;
    Segmented* keyMode_;
    QWidget* chromaRows_;
    QWidget* lumaRows_;
    QAbstractButton* green_;
    QAbstractButton* blue_;
    QList<ValueRow*> rows_;
    QList<std::pair<ValueRow*, double KeySettings::*>> keyRows_;
    QCheckBox* mask_;
    QWidget* maskRows_;
    Segmented* maskShape_;
    QList<KeyedSlider*> maskSliders_;
    ValueRow* feather_;
    QCheckBox* invert_;
    MaskStyleControls* style_;
};

} // namespace tx
