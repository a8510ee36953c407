/*
 * Turns a table of built-in looks into title templates. The preset lookup shared by the whole
 * program sits in one static function object, which setPresetLibrary replaces and all() without
 * arguments passes to the other overload. That overload asks for the glow effects once, then
 * copies each row into fresh settings and a template with its own effect list.
 */
#include "editor/title_template.h"

namespace tx {

namespace {

TitleTemplate::PresetInstances& library()
{
    // Built on first use, so it does not depend on the order in which other statics are set up. It
    // starts out as an empty function.
    static TitleTemplate::PresetInstances presets;
    return presets;
}

// One row of the table in all(). The rows are initialised by position, so a field added or moved
// here must be matched in each of them.
struct Look {
    const char* name;
    const char* text;
    const char* font;
    double size;
    double weight;
    RGBA color;
    std::int64_t align;
    std::optional<RGBA> background;
    double y;
    double duration;
    double outline;
    bool glow;
};

} // namespace

TitleTemplate::TitleTemplate(
    QString name, TitleSettings settings, double y, double duration, QList<EffectInstance> effects)
    : name_(std::move(name))
    , settings_(std::move(settings))
    , y_(y)
    , duration_(duration)
    , effects_(std::move(effects))
{
}

void TitleTemplate::setPresetLibrary(PresetInstances presets)
{
    library() = std::move(presets);
}

QList<TitleTemplate> TitleTemplate::all()
{
    return all(library());
}

QList<TitleTemplate> TitleTemplate::all(const PresetInstances& presets)
{
    std::optional<QList<EffectInstance>> found;
    // Calling an empty std::function throws, hence the test. With no lookup set, or no such preset
    // in it, the glowing title is still made, only without effects.
    if (presets)
        found = presets(glowPresetID);
    const QList<EffectInstance> glow = found ? *found : QList<EffectInstance> {};

    const RGBA white {1, 1, 1, 1};
    const RGBA ink {0.03, 0.04, 0.07, 1};
    // Offsets are pixels of the project frame, y up from the centre.
    const Look looks[] = {
        {"Big Title", "BIG TITLE", "Unbounded", 150, 0.9, white, 1, std::nullopt, 0, 5, 0, false},
        {"Glowing Title", "GLOWING TITLE", "Unbounded", 140, 0.9, {1, 0.75, 0.3, 1}, 1, std::nullopt, 0, 5, 0,
            true},
        {"Lower Third", "Name Here\nTitle or role", "Manrope", 54, 0.8, white, 0,
            RGBA {0.03, 0.04, 0.07, 0.82}, -360, 5, 0, false},
        {"Subtitle", "Subtitle text goes here", "Manrope", 48, 0.7, white, 1, RGBA {0, 0, 0, 0.6}, -420, 5, 0,
            false},
        {"Chapter Card", "CHAPTER ONE", "Unbounded", 96, 0.9, ink, 1, RGBA {1, 0.68, 0.18, 1}, 0, 5, 0,
            false},
        {"Location Tag", "LOS ANGELES \u00B7 2:14 AM", "Manrope", 40, 0.9, white, 0, std::nullopt, 420, 5, 0,
            false},
        {"Credits Line", "Directed by\nYOUR NAME", "Manrope", 64, 0.6, white, 1, std::nullopt, 0, 6, 0,
            false},
        {"Outline Title", "OUTLINE", "Unbounded", 160, 0.9, {1, 1, 1, 0}, 1, std::nullopt, 0, 5, 4, false},
    };

    QList<TitleTemplate> out;
    for (const Look& l : looks) {
        TitleSettings s;
        s.text = QString::fromUtf8(l.text);
        s.font = QString::fromUtf8(l.font);
        s.size = l.size;
        s.weight = l.weight;
        s.color = l.color;
        s.align = l.align;
        s.background = l.background;
        s.outline = l.outline;
        s.shadow = 0.5;
        QList<EffectInstance> effects;
        if (l.glow) {
            // This copy detaches when the loop writes to it, so the new identifiers do not reach
            // the list in glow.
            effects = glow;
            // Every template gets instances of its own, also when the lookup hands out the same.
            for (EffectInstance& e : effects)
                e.id = QUuid::createUuid();
        }
        out.append(TitleTemplate(QString::fromUtf8(l.name), s, l.y, l.duration, effects));
    }
    return out;
}

} // namespace tx
