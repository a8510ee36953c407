// Lookup of the catalogue effects by code and by category, and the registry of live kernels that
// the effect panels read their meters through.
//
// The catalogue itself belongs to a higher library: the application installs it once at start
// (installCatalog) before anything looks it up; the first lookup freezes it (an empty catalogue
// when none was installed). After that the tables are immutable and readable from any thread.
// register() and kernel() take a plain mutex and never run on the render thread.
#pragma once

#include "audio/fx_effect_def.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

namespace tx {

class HVFX {
public:
    static inline const QString cantrelleCategory = QStringLiteral("Cantrelle");

    // Installs the catalogue (in catalogue order) and its category names (in menu order). Returns
    // false, changing nothing, once the catalogue has been installed or read.
    static bool installCatalog(QList<FXSpec> all, QStringList categories);

    static const QList<FXSpec>& all();
    // The entry with that code (the first one when codes repeat); none when absent or unknown.
    static const FXSpec* effectDef(const std::optional<QString>& code);
    // Per category in menu order, the entries of that category in catalogue order; categories
    // without entries are left out. Built on every call.
    static QList<std::pair<QString, QList<FXSpec>>> byCategory();

    static void registerKernel(const QUuid& fxID, const std::shared_ptr<FXKernel>& kernel);
    // The kernel registered for the effect, while it lives.
    static std::shared_ptr<FXKernel> kernel(const QUuid& fxID);
};

} // namespace tx
