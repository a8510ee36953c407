/*
 * Keeps the modules' stored value, title and icon name in one constant table. Forward lookups
 * index it by enum value, and fromRawValue() searches it the other way.
 */
#include "ui/window/module.h"

namespace tx::Modules {

namespace {

struct Row {
    Module module;
    const char* raw;
    const char* title;
    const char* icon;
};

// Rows must stay in the enum's order, because row() uses the enum value as the index:
// Module::inspector is 2 and reads the third row, "Adjustments".
constexpr Row rows[] = {
    {Module::browser, "browser", "Media & Effects", "square.grid.2x2"},
    {Module::viewer, "viewer", "Viewer", "play.rectangle"},
    {Module::inspector, "inspector", "Adjustments", "slider.horizontal.3"},
    {Module::timeline, "timeline", "Timeline", "rectangle.split.3x1"},
};

const Row& row(Module module)
{
    return rows[static_cast<int>(module)];
}

} // namespace

const QList<Module>& allCases()
{
    static const QList<Module> all {Module::browser, Module::viewer, Module::inspector, Module::timeline};
    return all;
}

QString rawValue(Module module)
{
    return QString::fromLatin1(row(module).raw);
}

QString title(Module module)
{
    return QString::fromUtf8(row(module).title);
}

QString icon(Module module)
{
    return QString::fromLatin1(row(module).icon);
}

std::optional<Module> fromRawValue(const QString& raw)
{
    for (const Row& r : rows)
        if (raw == QLatin1String(r.raw))
            return r.module;
    return std::nullopt;
}

} // namespace tx::Modules
