// The one workspace: which modules live in windows of their own (undocked), whether the docked
// inspector is hidden, the names of the saved layouts and the layout opened at launch. Every
// value is kept in the user defaults so the arrangement survives a restart. The module windows
// themselves (placing, docking, studio frames) are not part of this build: a module leaves the
// undocked set through dock().
//
// Main thread only. Each published member announces its change through changed().
#pragma once

#include "ui/window/module.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace tx {

class Defaults;

class Workspace : public QObject {
    Q_OBJECT
public:
    static inline const QString undockedKey = QStringLiteral("tx.undocked");
    static inline const QString inspectorHiddenKey = QStringLiteral("tx.inspectorHidden");
    static inline const QString workspacesKey = QStringLiteral("tx.workspaces");
    static inline const QString startupKey = QStringLiteral("tx.startupWorkspace");
    static inline const QString moduleFramePrefix = QStringLiteral("tx.moduleFrame.");
    // Main window height, in points, when it serves as the studio bar.
    static constexpr double studioBarHeight = 176;
    // The compact layout's panel sizes, copied into saved layouts.
    static const QStringList& sizeKeys();

    explicit Workspace(Defaults& defaults, QObject* parent = nullptr);
    // The process-wide workspace on the standard defaults, made on first use.
    static Workspace& shared();

    const QSet<Module>& undocked() const { return undocked_; }
    void setUndocked(const QSet<Module>& modules);
    bool inspectorHidden() const { return inspectorHidden_; }
    // Stores the value on every assignment, also an unchanged one.
    void setInspectorHidden(bool hidden);
    const QStringList& workspaceNames() const { return workspaceNames_; }
    const std::optional<QString>& startupWorkspace() const { return startupWorkspace_; }
    // None removes the stored key.
    void setStartupWorkspace(const std::optional<QString>& name);

    bool isStudio() const { return undocked_.size() == Modules::allCases().size(); }
    bool isDocked(Module module) const { return !undocked_.contains(module); }
    // Brings an undocked module back into the main window.
    void dock(Module module);

    QWidget* mainWindow() const { return mainWindow_; }
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    bool terminating() const { return terminating_; }

    // Writes the raw values of the undocked modules under "tx.undocked".
    void persist();
    // The application is about to quit: closing module windows no longer docks them; the undocked
    // list stays as it is for the next launch.
    void appWillTerminate();

signals:
    void changed();

private:
    Defaults& defaults_;
    QSet<Module> undocked_;
    bool inspectorHidden_ = false;
    QStringList workspaceNames_;
    std::optional<QString> startupWorkspace_;
    QPointer<QWidget> mainWindow_;
    bool terminating_ = false;
};

} // namespace tx
