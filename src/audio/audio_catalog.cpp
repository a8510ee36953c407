/*
 * Keeps the effects in their given order, with a table from code to position beside them.
 * Positions, unlike pointers, stay right when the catalogue is copied.
 */
#include "audio/audio_catalog.h"

namespace tx {

AudioCatalog::AudioCatalog(QList<FXSpec> all, QStringList categories)
    : all_(std::move(all))
    , categories_(std::move(categories))
{
    // Reads the member, since the parameter has been moved from. Skipping known codes lets the
    // first entry win.
    for (qsizetype i = 0; i < all_.size(); ++i)
        if (!byCode_.contains(all_[i].code))
            byCode_.insert(all_[i].code, i);
}

const FXSpec* AudioCatalog::effectDef(const std::optional<QString>& code) const
{
    if (!code)
        return nullptr;
    const auto it = byCode_.constFind(*code);
    // The pointer leads into this catalogue's own list, so it must not outlive the catalogue.
    return it == byCode_.constEnd() ? nullptr : &all_[*it];
}

QList<std::pair<QString, QList<FXSpec>>> AudioCatalog::byCategory() const
{
    QList<std::pair<QString, QList<FXSpec>>> out;
    for (const QString& name : categories_) {
        QList<FXSpec> effectDefs;
        for (const FXSpec& s : all_)
            if (s.category == name)
                effectDefs.append(s);
        if (!effectDefs.isEmpty())
            out.append({name, effectDefs});
    }
    return out;
}

} // namespace tx
