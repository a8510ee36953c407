// The saved layouts: named snapshots of the window arrangement, all in one user-defaults
// dictionary under "tx.workspaces" (name to record, each record a dictionary of texts), their
// sorted names, and the layout opened at launch under "tx.startupWorkspace".
//
// A record is coded by its field list; saving rewrites only its own record, so records written by
// another version keep their text. Main thread only; the workspace owns the one store.
#pragma once

#include "ui/window/module.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <optional>
#include <utility>

namespace tx {

class Defaults;

// A saved layout as the arrangement takes and applies it.
struct SavedLayout {
    QSet<Module> undocked;
    bool inspectorHidden = false;
    // y up: the main window's frame in compact mode; none without a main window.
    std::optional<QRectF> main;
    // y up: the frame of each module window.
    QHash<Module, QRectF> frames;
    // The compact layout's panel sizes, by key of sizeKeys(), in that order; only those readable.
    QList<std::pair<QString, double>> sizes;
};

class WorkspaceLayouts {
public:
    static inline const QString workspacesKey = QStringLiteral("tx.workspaces");
    static inline const QString startupKey = QStringLiteral("tx.startupWorkspace");
    // The compact layout's panel sizes, copied into saved layouts.
    static const QStringList& sizeKeys();

    explicit WorkspaceLayouts(Defaults& defaults);

    // Sorted by plain character-code comparison (capitals first).
    const QStringList& names() const { return names_; }
    const std::optional<QString>& startup() const { return startup_; }
    // None removes the stored key.
    void setStartup(const std::optional<QString>& name);

    // Puts the layout under the name, replacing a record of that name.
    void save(const QString& name, const SavedLayout& layout);
    // None when there is no record under the name or it is not a dictionary of texts. Module
    // names it does not know and unreadable sizes are left out.
    std::optional<SavedLayout> layout(const QString& name) const;
    // Removes the record; clears the startup choice when it names it.
    void remove(const QString& name);

    // Blanks and tabs at either end go; line breaks stay.
    static QString trimmed(const QString& typed);

private:
    Defaults& defaults_;
    QStringList names_;
    std::optional<QString> startup_;
};

} // namespace tx
