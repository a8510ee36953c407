/*
 * Builds the preset catalogue by passing one Builder through the catalogue functions, then derives
 * the other views from it. presets() holds the finished list; categories(), byCategory() and
 * byID() are each worked out from it on first use and kept. The last two store pointers into that
 * list, which stay valid because it is never changed after the build.
 */
#include "presets/library.h"

#include "presets/catalogue/builders.h"

namespace tx {

void Library::Builder::add(const QString& category, const QString& name, std::vector<PresetLayer> layers)
{
    const QString base = presetIdentifier(category, name);
    QString id = base;
    for (int n = 2; used_.contains(id); ++n)
        id = base + u'-' + QString::number(n);
    used_.insert(id);
    out_.push_back(Preset {id, name, category, std::move(layers)});
}

Library::Add Library::Builder::adder()
{
    // The function holds a pointer to this builder, so it must not be called after the builder is
    // gone.
    return [this](const QString& category, const QString& name, std::vector<PresetLayer> layers) {
        add(category, name, std::move(layers));
    };
}

const std::vector<Library::Strength>& Library::strengths()
{
    static const std::vector<Strength> table {
        {"Subtle", 0.35}, {"Light", 0.6}, {"Medium", 1.0}, {"Strong", 1.6}, {"Extreme", 2.4}};
    return table;
}

std::vector<Preset> Library::build()
{
    // The order of these calls sets the catalogue order and decides which of two clashing presets
    // gets the suffix, so moving a call can change identifiers.
    Builder b;
    Catalogue::colourLooks(b);
    Catalogue::duotonesAndBlurs(b);
    Catalogue::distortionsAndGlitches(b);
    Catalogue::motionPrintAndTints(b);
    Catalogue::filmStocks(b);
    Catalogue::lightAndTones(b);
    Catalogue::cameraAndCinema(b);
    Catalogue::weatherAndScopes(b);
    Catalogue::adjustPresets(b);
    Catalogue::registerLookPresets(b.adder());
    return b.take();
}

const std::vector<Preset>& Library::presets()
{
    static const std::vector<Preset> list = build();
    return list;
}

const QStringList& Library::categories()
{
    static const QStringList list = [] {
        QStringList out;
        for (const Preset& p : presets())
            if (!out.contains(p.category))
                out.append(p.category);
        return out;
    }();
    return list;
}

const std::vector<Library::Category>& Library::byCategory()
{
    static const std::vector<Category> list = [] {
        std::vector<Category> out;
        // One entry per category in the order of categories(), so the index found below fits both
        // lists.
        for (const QString& name : categories())
            out.push_back(Category {name, {}});
        for (const Preset& p : presets())
            out[size_t(categories().indexOf(p.category))].presets.push_back(&p);
        return out;
    }();
    return list;
}

const std::unordered_map<QString, const Preset*>& Library::byID()
{
    static const std::unordered_map<QString, const Preset*> map = [] {
        std::unordered_map<QString, const Preset*> m;
        m.reserve(presets().size());
        for (const Preset& p : presets())
            m.emplace(p.id, &p);
        return m;
    }();
    return map;
}

const Preset* Library::find(const QString& id)
{
    const auto it = byID().find(id);
    return it == byID().end() ? nullptr : it->second;
}

} // namespace tx
