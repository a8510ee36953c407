// The body of a floating transition panel: the incoming transition of a clip, with a style menu
// of the transition presets by category, its length on a slider (0.1 s to the clip's length held
// within 0.2…6 s) and on four length keys, "Use on Every Cut" for a catalogued preset, Remove, and
// a line on where it plays. The catalogue is the model's (EditorHooks::transitionPresets). Every
// change goes through the model. The host shows it only while the clip has an incoming
// transition. Main thread only.
#pragma once

#include "editor/transition_preset_ref.h"
#include "model/clip.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/themed.h"

#include <QList>
#include <QWidget>
#include <array>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace tx {

class EditorModel;
class SliderTrack;

class TransitionPanelBody : public QWidget, public Themed, public InspectorSection {
    Q_OBJECT
public:
    static constexpr double lowerEnd = 0.1; // seconds
    static constexpr std::array<double, 4> lengths {0.25, 0.5, 1, 2}; // seconds

    TransitionPanelBody(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    // The slider's upper end for a clip of that many seconds: its length within 0.2…6 s.
    static double upperEnd(double clipDuration);
    // "0.25s", "0.5s", "1s", "2s".
    static QString lengthLabel(double seconds);
    // "It plays over the start of <name>. You can also drag its right edge in the FX lane."
    static QString explanation(const QString& clipName);

    QPushButton* styleButton() const { return style_; }
    QMenu* styleMenu() const { return menu_; }
    SliderTrack* slider() const { return slider_; }
    QLabel* readout() const { return readout_; }
    const QList<QAbstractButton*>& lengthKeys() const { return keys_; }
    QAbstractButton* everyCutButton() const { return everyCut_; }
    QAbstractButton* removeButton() const { return remove_; }
    QLabel* explanationLabel() const { return explanation_; }

private:
    // The body's rows, top to bottom, and what its buttons do.
    void fillStyleMenu();
    QHBoxLayout* lengthRow();
    QHBoxLayout* lengthKeyRow();
    QHBoxLayout* actionRow();
    void connectActions();
    // Gives the clip the preset `p` as its incoming transition, keeping the length it has.
    void choose(const TransitionPresetRef& p);
    std::optional<TransitionPresetRef> preset(const QString& id) const;
    void setLength(double seconds);

    EditorModel& model_;
    Clip clip_;
    QPushButton* style_;
    QMenu* menu_;
    QLabel* caption_;
    SliderTrack* slider_;
    QLabel* readout_;
    QList<QAbstractButton*> keys_;
    QAbstractButton* everyCut_;
    QAbstractButton* remove_;
    QLabel* explanation_;
};

} // namespace tx
