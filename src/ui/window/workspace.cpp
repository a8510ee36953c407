#include "ui/window/workspace.h"

#include "platform/sys/defaults.h"

#include <QWidget>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace tx {

const QStringList& Workspace::sizeKeys()
{
    static const QStringList keys {
        QStringLiteral("tx.browserW"), QStringLiteral("tx.inspectorW"), QStringLiteral("tx.splitFrac")};
    return keys;
}

Workspace::Workspace(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
{
    inspectorHidden_ = defaults_.boolValue(inspectorHiddenKey).value_or(false);
    startupWorkspace_ = defaults_.string(startupKey);
    const nlohmann::json layouts = defaults_.value(workspacesKey);
    if (layouts.is_object())
        for (auto it = layouts.begin(); it != layouts.end(); ++it)
            workspaceNames_.append(QString::fromStdString(it.key()));
    // Plain character-code order: capitals before small letters.
    std::sort(workspaceNames_.begin(), workspaceNames_.end(),
        [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
}

Workspace& Workspace::shared()
{
    static Workspace* workspace = new Workspace(Defaults::standard());
    return *workspace;
}

void Workspace::setUndocked(const QSet<Module>& modules)
{
    undocked_ = modules;
    persist();
    emit changed();
}

void Workspace::setInspectorHidden(bool hidden)
{
    inspectorHidden_ = hidden;
    defaults_.setBool(inspectorHiddenKey, hidden);
    emit changed();
}

void Workspace::setStartupWorkspace(const std::optional<QString>& name)
{
    startupWorkspace_ = name;
    if (name)
        defaults_.setString(startupKey, *name);
    else
        defaults_.remove(startupKey);
    emit changed();
}

void Workspace::dock(Module module)
{
    if (!undocked_.contains(module))
        return;
    QSet<Module> next = undocked_;
    next.remove(module);
    setUndocked(next);
}

void Workspace::persist()
{
    QStringList raw;
    for (Module m : Modules::allCases())
        if (undocked_.contains(m))
            raw.append(Modules::rawValue(m));
    defaults_.setStringList(undockedKey, raw);
}

void Workspace::appWillTerminate()
{
    terminating_ = true;
    // Module windows are not made by this build, so there is no frame to store.
}

} // namespace tx
