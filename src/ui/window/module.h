// The four modules of the main window. Stable raw values are stored in the user defaults
// ("tx.undocked", "tx.moduleFrame.<raw>"); titles are shown. Pure values, any thread.
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace tx {

enum class Module { browser, viewer, inspector, timeline };

namespace Modules {

// browser, viewer, inspector, timeline: the order of every module list.
const QList<Module>& allCases();
QString rawValue(Module module);
QString title(Module module);
// A symbol name of our icon set.
QString icon(Module module);
// Exact match only ("Viewer" gives none).
std::optional<Module> fromRawValue(const QString& raw);

} // namespace Modules

inline size_t qHash(Module module, size_t seed = 0)
{
    return ::qHash(static_cast<int>(module), seed);
}

} // namespace tx
