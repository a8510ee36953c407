// The catalogue of audio effects as a value: the entries in catalogue order and the category names
// in menu order, with look-ups by code and by category. src/audio/kernels builds the program's
// catalogue; the composition root makes the program's catalogue effects (HVFX) on it. Immutable
// once made, so it is readable from any thread.
#pragma once

#include "audio/fx_effect_def.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tx {

class AudioCatalog {
public:
    AudioCatalog() = default;
    AudioCatalog(QList<FXSpec> all, QStringList categories);

    const QList<FXSpec>& all() const { return all_; }
    const QStringList& categories() const { return categories_; }
    // The entry with that code (the first one when codes repeat); none when absent or unknown.
    const FXSpec* effectDef(const std::optional<QString>& code) const;
    // Per category in menu order, the entries of that category in catalogue order; categories
    // without entries are left out. Built on every call.
    QList<std::pair<QString, QList<FXSpec>>> byCategory() const;

private:
    QList<FXSpec> all_;
    QStringList categories_;
    QHash<QString, qsizetype> byCode_;
};

} // namespace tx
