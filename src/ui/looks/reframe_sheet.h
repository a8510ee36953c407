// The Auto Reframe sheet: what to reframe (a new version of the sequence in another shape, the
// selected clip, or every clip), the new shape, how eagerly the camera follows and some extra
// zoom. Reframe hands the choice to the Auto Reframe commands and closes; the analysis goes on in
// the background. Every opening starts from the defaults. Main thread only.
#pragma once

#include "tools/looks/reframe_shape.h"
#include "ui/theme/look.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tx {

class EditorModel;
class ValueRow;

class ReframeSheet : public QWidget {
    Q_OBJECT
public:
    enum class Target { newVersion, thisClip, everyClip };
    static QString label(Target target);

    ReframeSheet(
        EditorModel& model, const Look& look, std::function<void()> close, QWidget* parent = nullptr);

    Target target() const;
    ReframeShape shape() const;
    // The sheet's zoom and camera with the default step.
    ReframeOptions options() const;
    // The zoom as shown beside its slider, in whole percent: "100%" … "150%".
    QString zoomText() const;

    QComboBox* targetPicker() const { return target_; }
    QComboBox* shapePicker() const { return shape_; }
    QComboBox* followPicker() const { return follow_; }
    // The extra zoom in percent, 100 … 150; the options take it in whole percent, as shown.
    ValueRow* zoomRow() const { return zoom_; }
    QPushButton* reframeButton() const { return reframe_; }
    QPushButton* cancelButton() const { return cancel_; }

    // By target: a new version in the chosen shape, the selected clip or every clip; then closes.
    void run();
    void runCancel();

private:
    EditorModel& model_;
    Look look_;
    std::function<void()> close_;
    QComboBox* target_ = nullptr;
    QWidget* shapeRow_ = nullptr;
    QComboBox* shape_ = nullptr;
    QComboBox* follow_ = nullptr;
    ValueRow* zoom_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* reframe_ = nullptr;
};

} // namespace tx
