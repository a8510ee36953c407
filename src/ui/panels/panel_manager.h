// The single owner of the floating edit panels: opens the panel of a kind (or brings the open one
// to the front), sizes it by kind and places it at its group's remembered frame or beside the
// pointer, cascading each further panel of a group 28 points right and down; remembers a group's
// frame whenever one of its panels is moved or resized by the user (not when it closes); pins
// panels above other windows or lets them go behind; closes them. Panels are tool windows; the
// pinned level is kept as our own number (3 floating, 0 normal), so isPinned() says exactly what
// was asked. A remembered frame is the window's rectangle without the window manager's
// decoration, kept y up under "tx.panelFrame.<group>". The composition root owns the one
// manager; main thread only.
#pragma once

#include "ui/inspector/inspector_hosts.h"
#include "ui/panels/panel_kind.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>

class QWidget;

namespace tx {

class Defaults;
class EditorDocument;
class EditorModel;
class FloatingPanel;
struct Look;

class PanelManager : public QObject {
    Q_OBJECT
public:
    static constexpr int floatingLevel = 3;
    static constexpr int normalLevel = 0;
    static inline const QString autoPanelsKey = QStringLiteral("tx.autoPanels");
    static inline const QString framePrefix = QStringLiteral("tx.panelFrame.");

    struct Screen {
        QRectF geometry; // Qt's global coordinates
        QRectF available; // the part not taken by panels and docks
    };

    struct Setup {
        // The user defaults; null: the standard store.
        Defaults* defaults = nullptr;
        // The pointer in Qt's global coordinates; null: the cursor's.
        std::function<QPointF()> pointer;
        // The screens, the main one first; null: the desktop's.
        std::function<QList<Screen>()> screens;
        // What the clip and effect panels need of the rest of the program; unset openers open
        // this manager's panels.
        InspectorHosts hosts;
        // The body of an audio effect panel (owner, effect); null: the panel shows no body.
        std::function<QWidget*(EditorDocument&, const QUuid& owner, const QUuid& fx, const Look&)>
            audioFXBody;

        // Every member once, for the composition root's check: req for a hook the root connects, opt
        // for a member whose null stands for the default named above, part for a hook struct walked
        // on its own.
        template <class V> friend void hookMembers(V& v, const Setup& s)
        {
            v.opt("defaults", s.defaults);
            v.opt("pointer", s.pointer);
            v.opt("screens", s.screens);
            v.part("hosts", s.hosts);
            v.req("audioFXBody", s.audioFXBody);
        }
    };

    PanelManager(EditorModel* model, Setup setup, QObject* parent = nullptr);
    ~PanelManager() override;

    // The stored "tx.autoPanels" when it is a Boolean; true otherwise.
    bool autoOpen() const;
    void open(const PanelKind& kind);
    void close(const PanelKind& kind);
    void closeAll();
    // Forgets the four remembered frames and centres every open panel on its screen.
    void resetPositions();
    void setPinned(const PanelKind& kind, bool pinned);
    bool isPinned(const PanelKind& kind) const;
    int openCount() const { return int(panels_.size()); }
    // The open panel of a kind; null when none.
    QWidget* panel(const PanelKind& kind) const;
    const Setup& setup() const { return setup_; }
    // "Adjust · …", "Effect · …", "Transition · …" or "Audio · … · …".
    QString title(const PanelKind& kind) const;
    // The content size of a new panel of that kind, in points.
    QSizeF contentSize(const PanelKind& kind) const;

    // A panel was moved or resized by the user: its group remembers the frame.
    void remember(QWidget* panel);
    // A panel is closing: it is forgotten.
    void forget(QWidget* panel);

private:
    Defaults& defaults() const;
    QList<Screen> screens() const;
    double mainHeight() const;
    void place(FloatingPanel* panel, const PanelKind& kind, QSizeF size);
    void centreOnItsScreen(QWidget* panel);
    // Once shown, with the window manager's frame known, moved back onto its screen if needed.
    void keepOnScreen(FloatingPanel* panel);
    static Screen screenOf(const QList<Screen>& all, const QRectF& frame);
    static QRectF withinFrame(const QWidget* panel, const QRectF& available);

    QPointer<EditorModel> model_;
    Setup setup_;
    QHash<PanelKind, FloatingPanel*> panels_;
    QHash<QWidget*, PanelKind> kinds_;
};

} // namespace tx
