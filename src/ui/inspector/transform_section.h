// The "Transform" section: position, scale, rotation and opacity of the clip's picture as five
// keyframe sliders at the clip-local playhead time, three one-click placements (a fade in, a fade
// out and picture-in-picture, each noted for a recording of actions) and a Reset of the whole
// transform. Every change is one update of the clip through the model; the one-click actions work
// on the clip as the project holds it. The position ranges follow the project's frame size. Main
// thread only.
#pragma once

#include "editor/quick_transform.h"
#include "model/clip.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

#include <QList>

class QAbstractButton;
class QLabel;

namespace tx {

class EditorModel;
class KeyedSlider;

class TransformSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    TransformSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    // "Position X", "Position Y", "Scale", "Rotation", "Opacity", in that order.
    const QList<KeyedSlider*>& sliders() const { return sliders_; }
    KeyedSlider* slider(const QString& label) const;
    QAbstractButton* resetButton() const { return reset_; }
    QAbstractButton* fadeInButton() const { return fadeIn_; }
    QAbstractButton* fadeOutButton() const { return fadeOut_; }
    QAbstractButton* pictureInPictureButton() const { return pip_; }

private:
    // One Quick key on the clip, noted for a recording.
    void applyQuick(QuickTransform::Key key);

    EditorModel& model_;
    Clip clip_;
    QList<KeyedSlider*> sliders_;
    QLabel* quick_;
    QAbstractButton* reset_;
    QAbstractButton* fadeIn_ = nullptr;
    QAbstractButton* fadeOut_ = nullptr;
    QAbstractButton* pip_ = nullptr;
};

} // namespace tx
