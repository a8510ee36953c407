// The content of every floating panel: a top bar (the kind's icon, a heading naming what the
// panel edits, Undo and the pin), a divider and the body for the panel's target: the clip's
// adjustments, one effect's panel body, the incoming transition's panel body or an audio effect's
// body. It reads its target from the model on every publish; while the target is gone it shows a
// notice with a way to close the panel, and Undo (which stays usable) brings the body back. Main
// thread only.
#pragma once

#include "ui/inspector/inspector_hosts.h"
#include "ui/panels/panel_kind.h"
#include "ui/theme/look.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tx {

class EditorDocument;
class EditorModel;
class PanelManager;

class FloatingPanelView : public QWidget {
    Q_OBJECT
public:
    using AudioBody
        = std::function<QWidget*(EditorDocument&, const QUuid& owner, const QUuid& fx, const Look&)>;

    static inline const QString goneHint
        = QStringLiteral("Use Undo if you didn't mean to, or close this panel.");

    FloatingPanelView(const PanelKind& kind, EditorModel& model, std::function<void()> close,
        PanelManager* manager, const InspectorHosts& hosts, AudioBody audioBody, QWidget* parent = nullptr);

    const PanelKind& kind() const { return kind_; }
    bool pinned() const { return pinned_; }
    QLabel* heading() const { return heading_; }
    QAbstractButton* undoButton() const { return undo_; }
    QAbstractButton* pinButton() const { return pin_; }
    // The body while the target exists (else hidden), and the notice while it is gone (else null).
    QWidget* body() const { return body_; }
    QWidget* notice() const { return notice_; }
    QLabel* noticeMessage() const { return message_; }
    QAbstractButton* closeButton() const { return closeButton_; }

    // The heading for a kind as the model now holds it.
    static QString headingFor(const PanelKind& kind, const EditorModel& model, const InspectorHosts& hosts);
    // "That clip is no longer on the timeline." and the like.
    static QString goneMessage(const PanelKind& kind);

    // Reads the target again and shows it.
    void follow();

private:
    // Whether the model holds the target.
    bool found() const;
    QWidget* makeBody();
    void showPin();

    PanelKind kind_;
    EditorModel& model_;
    std::function<void()> close_;
    PanelManager* manager_;
    InspectorHosts hosts_;
    AudioBody audioBody_;
    Look look_;
    bool pinned_ = true;
    QLabel* icon_;
    QLabel* heading_;
    QAbstractButton* undo_;
    QAbstractButton* pin_;
    QVBoxLayout* area_;
    QWidget* body_ = nullptr;
    QWidget* inner_ = nullptr; // the body's own section, refreshed in place
    QWidget* notice_ = nullptr;
    QLabel* message_ = nullptr;
    QAbstractButton* closeButton_ = nullptr;
};

} // namespace tx
