// The style rows of a rectangle mask, shown inside the composite section: rounded "Corners"
// (0…300 px), a "Border" ring (0…80 px) with its colour while the border is wider than half a
// pixel, and the removal of the diagonal edge the collage tool may have set. A value below half a
// pixel is stored as absent, never as 0. For an ellipse it shows nothing. Every change is one
// update of the clip's mask through the model. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/color_well.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/themed.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace tx {

class EditorDocument;
class ValueRow;

class MaskStyleControls : public QWidget, public Themed, public InspectorSection {
    Q_OBJECT
public:
    MaskStyleControls(EditorDocument& model, const Clip& clip, const Look& look, ColorWell::Chooser choose,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    ValueRow* corners() const { return corners_; }
    ValueRow* border() const { return border_; }
    QWidget* borderColorRow() const { return colorRow_; }
    ColorWell* borderColor() const { return well_; }
    QAbstractButton* removeEdgeButton() const { return removeEdge_; }

    // What a slider stores: absent below half a pixel.
    static std::optional<double> stored(double pixels);
    // The colour shown for a stored one; opaque white when absent.
    static QColor color(const std::optional<RGBA>& rgba);

private:
    EditorDocument& model_;
    Clip clip_;
    ValueRow* corners_;
    ValueRow* border_;
    QWidget* colorRow_;
    QLabel* colorLabel_;
    ColorWell* well_;
    QAbstractButton* removeEdge_;
};

} // namespace tx
