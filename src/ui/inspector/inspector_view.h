// The inspector module: a panel headed "Adjustments" in which the user edits the selected clip,
// or the project settings when no clip is selected. While a clip is selected the header offers
// the Float button, which opens that clip's controls in a floating panel, and the body is the
// clip's adjustments in a vertical scroll area; otherwise the body is the project section. The
// header always ends with the module's undock key. It edits nothing itself. The body follows
// the selection: selecting another clip, deleting the selected one or undoing swaps it at once,
// while publishes that leave the selected clip in place only refresh it. Main thread only.
#pragma once

#include "ui/inspector/inspector_hosts.h"
#include "ui/kit/panel.h"

#include <QPointer>
#include <QUuid>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tx {

class ClipAdjustments;
class Label2;
class ProjectSection;

class InspectorView : public Panel {
    Q_OBJECT
public:
    static inline const QString floatTooltip
        = QStringLiteral("Open this clip's controls in a floating panel (or double-click the clip)");

    InspectorView(
        EditorModel& model, const Look& look, const InspectorHosts& hosts, QWidget* parent = nullptr);

    Label2* title() const { return title_; }
    // Shown only while a clip is selected.
    QAbstractButton* floatButton() const { return float_; }
    QWidget* undockKey() const { return undock_; }
    // The body: the scroll area and the adjustments while a clip is selected, else the project
    // section.
    QScrollArea* scroll() const { return scroll_; }
    ClipAdjustments* adjustments() const { return adjustments_; }
    ProjectSection* projectSection() const { return project_; }

private:
    void follow();

    EditorModel& model_;
    Look look_;
    InspectorHosts hosts_;
    Label2* title_;
    QAbstractButton* float_;
    QWidget* undock_ = nullptr;
    QVBoxLayout* body_;
    QScrollArea* scroll_ = nullptr;
    ClipAdjustments* adjustments_ = nullptr;
    ProjectSection* project_ = nullptr;
    bool showsProject_ = false;
    std::optional<QUuid> shown_; // the clip whose adjustments are shown
};

} // namespace tx
