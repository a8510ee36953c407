/*
 * Turns a filter name and a set of keyed inputs into an image. A name counts as known when it has
 * both a function in the sorted list built here and a row in the filter table. The row is bound to
 * the inputs before the function runs, so that typed reads can fall back on its defaults.
 * Filter::apply does all this in one call, while a Filter from named keeps the function and row
 * and binds a copy of its inputs at each outputImage. Both record the use first, then bind, then
 * check the keys.
 */
#include "platform/image/filter.h"

#include "platform/image/filter_registry.h"
#include "platform/image/filter_table.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tx {

namespace {
Image gaussianBlur(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return in.applyingGaussianBlur(p.number("inputRadius"));
}

// The registered functions (the family files' lists), sorted by name.
const std::vector<FilterEntry>& functionTable()
{
    // Built once, by the first caller, while other threads wait; afterwards it is only read, so
    // lookups take no lock.
    static const std::vector<FilterEntry> t = [] {
        std::vector<FilterEntry> v;
        addColorFilters(v);
        addCompositingFilters(v);
        addBlendModeFilters(v);
        addGeneratorFilters(v);
        addColorEffectFilters(v);
        addBlurFilters(v);
        addStylizeFilters(v);
        addCellFilters(v);
        addDistortionFilters(v);
        addTransitionFilters(v);
        addHalftoneFilters(v);
        addLightFilters(v);
        v.push_back({"CIGaussianBlur", gaussianBlur});
        // findFilter searches by halves and needs this order, under the same comparison of names.
        std::sort(
            v.begin(), v.end(), [](const FilterEntry& a, const FilterEntry& b) { return a.name < b.name; });
        return v;
    }();
    return t;
}

// A value of the reading's type, as FilterParams' typed reads convert; null when v has none.
std::optional<double> asNumber(const FilterValue& v)
{
    if (const double* d = std::get_if<double>(&v))
        return *d;
    // A vector without components gives nothing, so the read goes on to the row's default.
    if (const ImageVector* iv = std::get_if<ImageVector>(&v); iv && iv->count() >= 1)
        return iv->x();
    return std::nullopt;
}
std::optional<ImageVector> asVector(const FilterValue& v)
{
    if (const ImageVector* iv = std::get_if<ImageVector>(&v))
        return *iv;
    if (const double* d = std::get_if<double>(&v))
        return ImageVector(*d);
    return std::nullopt;
}
std::optional<ImageColor> asColor(const FilterValue& v)
{
    if (const ImageColor* c = std::get_if<ImageColor>(&v))
        return *c;
    return std::nullopt;
}

// The given value converted, else the row's default converted, else the type's empty value.
template <class T, class Convert>
T typedRead(const FilterValue* given, const FilterValue* fallback, Convert convert)
{
    // A given value of the wrong type falls through as if absent: a colour given as
    // CIGaussianBlur's inputRadius reads as the row's 10.
    if (given)
        if (std::optional<T> v = convert(*given))
            return *v;
    if (fallback)
        if (std::optional<T> v = convert(*fallback))
            return *v;
    return T {};
}
} // namespace

FilterFunction findFilter(std::string_view name)
{
    const auto& t = functionTable();
    const auto it = std::lower_bound(
        t.begin(), t.end(), name, [](const FilterEntry& e, std::string_view n) { return e.name < n; });
    // The search stops at the first name not below the one asked for, which for an unknown name is
    // its neighbour or the end, hence the comparison.
    return it != t.end() && it->name == name ? it->fn : nullptr;
}

std::vector<std::string_view> registeredFilterNames()
{
    std::vector<std::string_view> names;
    for (const FilterEntry& e : functionTable())
        names.push_back(e.name);
    return names;
}

const FilterValue* FilterParams::find(std::string_view key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

const FilterValue* FilterParams::rowDefault(std::string_view key) const
{
    if (!row_)
        return nullptr;
    if (const FilterInput* in = row_->input(key))
        return &in->value;
    filterFault(row_->name, key);
    return nullptr;
}

double FilterParams::number(std::string_view key) const
{
    // The default is looked up even when a value was given, so a key the bound row lacks is
    // reported either way.
    return typedRead<double>(find(key), rowDefault(key), asNumber);
}

ImageVector FilterParams::vector(std::string_view key) const
{
    return typedRead<ImageVector>(find(key), rowDefault(key), asVector);
}

ImageColor FilterParams::color(std::string_view key) const
{
    return typedRead<ImageColor>(find(key), rowDefault(key), asColor);
}

// The row is asked only to report a key it lacks; its value is dropped.
Image FilterParams::image(std::string_view key) const
{
    (void)rowDefault(key);
    const FilterValue* v = find(key);
    if (const Image* i = v ? std::get_if<Image>(v) : nullptr)
        return *i;
    return {};
}

double FilterParams::numberDefault(std::string_view key) const
{
    const FilterValue* d = rowDefault(key);
    return d ? asNumber(*d).value_or(0) : 0;
}

double FilterParams::radius(double fallback) const
{
    const FilterValue* v = find("inputRadius");
    // The fallback is for a missing or non-numeric value and is bounded too: 800 gives 500, −3
    // gives 0, and a given NaN gives 0, not the fallback.
    return bounded(v ? asNumber(*v).value_or(fallback) : fallback, 0, kMaxRadius, 0);
}

std::vector<std::string> FilterParams::keys() const
{
    std::vector<std::string> k;
    for (const auto& [key, value] : values_)
        k.push_back(key);
    return k;
}

// Needs bind first: with no row, each key given is reported.
void FilterParams::checkKeys(std::string_view filter) const
{
    for (const auto& [key, value] : values_)
        if (!row_ || !row_->input(key))
            filterFault(filter, key);
}

std::optional<Filter> Filter::named(std::string_view name)
{
    const FilterFunction fn = findFilter(name);
    const FilterRow* row = filterRow(name);
    if (!fn || !row) {
        filterFault(name);
        return std::nullopt;
    }
    return Filter(std::string(name), fn, row);
}

bool Filter::exists(std::string_view name)
{
    return findFilter(name) && filterRow(name);
}

Image Filter::apply(std::string_view name, FilterParams params)
{
    // Recorded before the lookup, so unknown names are recorded as well.
    recordFilterUse(name, params);
    const FilterFunction fn = findFilter(name);
    const FilterRow* row = filterRow(name);
    if (!fn || !row) {
        filterFault(name);
        return {};
    }
    params.bind(row);
    params.checkKeys(name);
    return fn(params);
}

Image Filter::outputImage() const
{
    recordFilterUse(name_, params_);
    // The copy is bound, so the filter's own inputs stay unbound and can be changed and read out
    // again.
    FilterParams bound = params_;
    bound.bind(row_);
    bound.checkKeys(name_);
    return fn_(bound);
}

} // namespace tx
