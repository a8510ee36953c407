// The body of a floating effect panel: one video effect of a clip with more room than its row in
// the effects section. A switch ("On" / "Bypassed"), its place in the stack with keys to move it,
// Reset to the settings of the preset it came from, saving it as a user preset, removal, then its
// Mix, one keyframe slider per parameter of its engine, and a tip. The body is addressed by the
// effect's identifier and finds its position again on every refresh and every change, so a
// reordered stack keeps it on the same effect and never has it edit another. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/themed.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tx {

class EditorModel;
class KeyedSlider;

class EffectPanelBody : public QWidget, public Themed, public InspectorSection {
    Q_OBJECT
public:
    static inline const QString tip
        = QStringLiteral("Tip: click a diamond to animate a setting. Move the "
                         "playhead, change the slider, and Tavrix moves between them.");

    EffectPanelBody(EditorModel& model, const Clip& clip, const QUuid& effectID, const Look& look,
        const InspectorHosts& hosts, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // Shows the effect as the clip now holds it; nothing when the clip no longer has it.
    void refresh(const Clip& clip) override;

    // Puts the effect back to its preset's settings (a built-in preset's layer of the same engine,
    // else the user preset's values, else the engine's defaults) with the mix at 1, in one update.
    // Nothing when the effect is gone or neither a preset nor the engine is known.
    static void reset(
        EditorModel& model, const QUuid& clipID, const EffectInstance& effect, const InspectorHosts& hosts);
    // The name a new user preset is offered: the built-in preset's, else the engine's, else
    // "Effect", followed by " (mine)".
    static QString suggestedName(const EffectInstance& effect, const InspectorHosts& hosts);

    QCheckBox* toggle() const { return toggle_; }
    QLabel* position() const { return position_; }
    QAbstractButton* upButton() const { return up_; }
    QAbstractButton* downButton() const { return down_; }
    QAbstractButton* resetButton() const { return reset_; }
    QAbstractButton* saveAsButton() const { return saveAs_; }
    QAbstractButton* removeButton() const { return remove_; }
    QWidget* saveRow() const { return saveRow_; }
    QLineEdit* presetName() const { return name_; }
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    KeyedSlider* mix() const { return mix_; }
    const QList<KeyedSlider*>& params() const { return params_; }
    QLabel* tipLabel() const { return tip_; }

private:
    // The body's rows, top to bottom, and what its keys do.
    QHBoxLayout* switchRow();
    QHBoxLayout* keyRow();
    void makeSaveRow();
    void addSliders(QVBoxLayout* column, double local, const Look& look);
    void connectKeys();
    void showSaving(bool saving);

    EditorModel& model_;
    Clip clip_;
    QUuid effectID_;
    EffectInstance effect_;
    InspectorHosts hosts_;
    QCheckBox* toggle_;
    QLabel* position_;
    QAbstractButton* up_;
    QAbstractButton* down_;
    QAbstractButton* reset_;
    QAbstractButton* saveAs_;
    QAbstractButton* remove_;
    QWidget* saveRow_;
    QLineEdit* name_;
    QAbstractButton* save_;
    QAbstractButton* cancel_;
    KeyedSlider* mix_;
    QList<KeyedSlider*> params_;
    QLabel* tip_;
};

} // namespace tx
