// The "Transition in" section: the transition that leads into the clip, named by its preset (or
// its engine when the catalogue lacks the preset), its length on a slider from 0.1 s to the clip's
// length held within 0.2…4 s, and a Remove action. A length stored outside that range (set in
// the transition panel, or on a clip trimmed shorter) is shown as stored while the slider stands
// at its nearer end; nothing is written until the slider is moved. Without an incoming transition
// the section shows nothing. Every change is one update of the clip through the model. Main
// thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

class QAbstractButton;
class QLabel;

namespace tx {

class EditorModel;
class SliderTrack;

class TransitionSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    static constexpr double lowerEnd = 0.1; // seconds

    TransitionSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    QLabel* nameLabel() const { return name_; }
    SliderTrack* slider() const { return slider_; }
    QLabel* readout() const { return readout_; }
    QAbstractButton* removeButton() const { return remove_; }

    // The slider's upper end for a clip of that many seconds: its length within 0.2…4 s.
    static double upperEnd(double clipDuration);
    // The preset's name, else the engine identifier.
    static QString name(const TransitionInstance& transition);

private:
    EditorModel& model_;
    Clip clip_;
    QLabel* name_;
    QLabel* caption_;
    SliderTrack* slider_;
    QLabel* readout_;
    QAbstractButton* remove_;
};

} // namespace tx
