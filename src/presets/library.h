// The built-in preset library: 1,099 looks and effect presets in 35 categories, made from the
// video effect engines by the catalogue builders (catalogue/) and the look tools' presets. Built
// once, on the first use of any member (any thread; the build reads the engine catalogue, so both
// are function-local statics and neither depends on the order of static initialisation), and
// immutable afterwards.
//
// What callers use:
//   Library::presets()      every preset in catalogue order
//   Library::categories()   the categories in the order of their first preset
//   Library::byCategory()   each category with its presets, in that order
//   Library::find(id)       one preset by identifier, or null (user presets are not in it)
//   Preset::ref()           the preset as EditorModel::apply() takes it (apply to a clip)
// User presets live in UserPresets, favourites and recents in the favourites store.
#pragma once

#include "presets/preset.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tx {

class Library {
public:
    // The add operation the builders call: category, name, layers.
    using Add
        = std::function<void(const QString& category, const QString& name, std::vector<PresetLayer> layers)>;

    // Collects presets while the library is built. An identifier already taken gets "-2", "-3" …
    // (each formed from the base identifier) until a free one is found.
    class Builder {
    public:
        void add(const QString& category, const QString& name, std::vector<PresetLayer> layers);
        Add adder();
        const std::vector<Preset>& out() const { return out_; }
        std::vector<Preset> take() { return std::move(out_); }

    private:
        std::vector<Preset> out_;
        QSet<QString> used_;
    };

    struct Category {
        QString name;
        std::vector<const Preset*> presets; // catalogue order
    };

    // One strength of the shared strength table.
    struct Strength {
        const char* word;
        double factor;
    };
    // Subtle 0.35, Light 0.6, Medium 1.0, Strong 1.6, Extreme 2.4.
    static const std::vector<Strength>& strengths();

    static const std::vector<Preset>& presets();
    static const QStringList& categories();
    static const std::vector<Category>& byCategory();
    static const std::unordered_map<QString, const Preset*>& byID();
    static const Preset* find(const QString& id);

    // A fresh build of the whole catalogue (what presets() holds), for measuring and checking.
    static std::vector<Preset> build();
};

} // namespace tx
