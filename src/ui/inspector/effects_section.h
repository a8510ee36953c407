// The "Effects stack · N" section: the clip's video effects as rows in stack order, each with an
// on/off switch, the engine's name (and the preset's below it when that differs), buttons to float
// it in a panel, move it up or down and remove it, then its Mix and one keyframe slider per
// parameter of its engine at the clip-local playhead time. A row that is off is drawn at 55 %.
// "Clear" empties the stack in one change. Rows are kept by effect identifier and every change
// finds its effect by that identifier when it happens, so a stack reordered since the rows were
// last refreshed never has the wrong effect edited. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

#include <QList>

class QAbstractButton;
class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

namespace tx {

class EditorModel;
class KeyedSlider;
class MiniButton;

// One effect of the stack.
class EffectRow : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr double offOpacity = 0.55;

    EffectRow(EditorModel& model, const QUuid& clipID, const EffectInstance& effect, double local,
        const Look& look, const InspectorHosts& hosts, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const EffectInstance& effect, double local);

    const QUuid& effectID() const { return effectID_; }
    const QString& engine() const { return engine_; }
    QCheckBox* toggle() const { return toggle_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* presetLabel() const { return preset_; }
    MiniButton* floatButton() const { return float_; }
    MiniButton* upButton() const { return up_; }
    MiniButton* downButton() const { return down_; }
    MiniButton* removeButton() const { return remove_; }
    KeyedSlider* mix() const { return mix_; }
    // The parameter sliders in the engine's order.
    const QList<KeyedSlider*>& params() const { return params_; }
    // 1 while the effect is on, 0.55 while it is off.
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void change(const std::function<void(EffectInstance&)>& edit);
    // Swaps the effect with the one `by` places away, when there is one.
    void move(int by);

    EditorModel& model_;
    QUuid clipID_;
    QUuid effectID_;
    QString engine_;
    InspectorHosts hosts_;
    QCheckBox* toggle_;
    QLabel* name_;
    QLabel* preset_;
    MiniButton* float_;
    MiniButton* up_;
    MiniButton* down_;
    MiniButton* remove_;
    KeyedSlider* mix_;
    QList<KeyedSlider*> params_;
    QGraphicsOpacityEffect* fade_;
};

class EffectsSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    static inline const QString hint
        = QStringLiteral("Drag an effect from the Effects tab onto this clip, or double-click one.");

    EffectsSection(EditorModel& model, const Clip& clip, const Look& look, const InspectorHosts& hosts,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    QAbstractButton* clearButton() const { return clear_; }
    QLabel* hintLabel() const { return hint_; }
    // The rows in stack order.
    const QList<EffectRow*>& rows() const { return rows_; }

private:
    EditorModel& model_;
    Clip clip_;
    Look look_;
    InspectorHosts hosts_;
    QAbstractButton* clear_;
    QLabel* hint_;
    QVBoxLayout* column_;
    QList<EffectRow*> rows_;
};

} // namespace tx
