#include "platform/image/filter.h"

#include "platform/image/filter_registry.h"

#include <algorithm>
#include <mutex>

namespace tx {

namespace {
Image gaussianBlur(const FilterParams& p)
{
    const Image in = p.image("inputImage");
    if (in.isNull())
        return {};
    return in.applyingGaussianBlur(p.number("inputRadius", 10));
}

const std::vector<FilterEntry>& table()
{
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
        std::sort(
            v.begin(), v.end(), [](const FilterEntry& a, const FilterEntry& b) { return a.name < b.name; });
        return v;
    }();
    return t;
}
} // namespace

FilterFunction findFilter(std::string_view name)
{
    const auto& t = table();
    const auto it = std::lower_bound(
        t.begin(), t.end(), name, [](const FilterEntry& e, std::string_view n) { return e.name < n; });
    return it != t.end() && it->name == name ? it->fn : nullptr;
}

const FilterValue* FilterParams::find(std::string_view key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

double FilterParams::number(std::string_view key, double fallback) const
{
    const FilterValue* v = find(key);
    if (!v)
        return fallback;
    if (const double* d = std::get_if<double>(v))
        return *d;
    if (const ImageVector* iv = std::get_if<ImageVector>(v); iv && iv->count() >= 1)
        return iv->x();
    return fallback;
}

ImageVector FilterParams::vector(std::string_view key, const ImageVector& fallback) const
{
    const FilterValue* v = find(key);
    if (!v)
        return fallback;
    if (const ImageVector* iv = std::get_if<ImageVector>(v))
        return *iv;
    if (const double* d = std::get_if<double>(v))
        return ImageVector(*d);
    return fallback;
}

ImageColor FilterParams::color(std::string_view key, const ImageColor& fallback) const
{
    const FilterValue* v = find(key);
    if (!v)
        return fallback;
    if (const ImageColor* c = std::get_if<ImageColor>(v))
        return *c;
    return fallback;
}

Image FilterParams::image(std::string_view key) const
{
    const FilterValue* v = find(key);
    if (!v)
        return {};
    if (const Image* i = std::get_if<Image>(v))
        return *i;
    return {};
}

std::optional<Filter> Filter::named(std::string_view name)
{
    const FilterFunction fn = findFilter(name);
    if (!fn)
        return std::nullopt;
    return Filter(std::string(name), fn);
}

bool Filter::exists(std::string_view name)
{
    return findFilter(name) != nullptr;
}

Image Filter::apply(std::string_view name, const FilterParams& params)
{
    const FilterFunction fn = findFilter(name);
    return fn ? fn(params) : Image();
}

Image Filter::outputImage() const
{
    return fn_ ? fn_(params_) : Image();
}

} // namespace tx
