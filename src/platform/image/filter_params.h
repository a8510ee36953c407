// The keyed inputs of a filter: numbers, vectors, colours, images and lists of numbers under their
// Core Image keys ("inputImage", "inputRadius", …).
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_color.h"
#include "platform/image/image_vector.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tx {

// Longer lists of numbers (a 3 × 3 convolution's nine weights) travel as a vector of doubles.
using FilterValue = std::variant<double, ImageVector, ImageColor, Image, std::vector<double>>;

// Numbers come from documents unchecked: v held to [least, most], and `otherwise` when it is not
// finite (NaN, an infinity).
inline double bounded(double v, double least, double most, double otherwise)
{
    return std::isfinite(v) ? std::clamp(v, least, most) : otherwise;
}

struct FilterRow;

// The inputs one application of a filter is given. Filter::apply binds them to the filter's row
// (filter_table.h), and the filter reads them through it: a missing input, or one of another type,
// reads as the row's default, and a key the row lacks is a fault (filterFault). Unbound inputs (a
// caller's own set, before it reaches a filter) read as absent.
class FilterParams {
public:
    FilterParams() = default;
    FilterParams(std::initializer_list<std::pair<const std::string, FilterValue>> values)
        : values_(values)
    {
    }

    void set(const std::string& key, FilterValue v) { values_[key] = std::move(v); }
    // The value given for key, or null.
    const FilterValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Typed reads. A number read as a vector is a one-component vector; a one-component vector
    // read as a number is its x.
    double number(std::string_view key) const;
    ImageVector vector(std::string_view key) const;
    ImageColor color(std::string_view key) const;
    // A null image when absent.
    Image image(std::string_view key) const;
    // A filter's defaults live only in its row: there is no read with a default of its own.
    double number(std::string_view, double) const = delete;
    ImageVector vector(std::string_view, const ImageVector&) const = delete;
    ImageColor color(std::string_view, const ImageColor&) const = delete;
    // The row's default for key, read as a number: what a filter puts in place of a value it
    // cannot use (not finite, say).
    double numberDefault(std::string_view key) const;

    // Blur and neighbourhood radii, bounded so that a damaged value cannot exhaust memory.
    static constexpr double kMaxRadius = 500;
    // "inputRadius" held to [0, kMaxRadius]; 0 when it is not finite.
    double radius() const { return bounded(number("inputRadius"), 0, kMaxRadius, 0); }
    // The same of an unbound set, with `fallback` for a missing radius.
    double radius(double fallback) const;

    // The filter whose row these inputs are bound to, or null.
    const FilterRow* row() const { return row_; }
    void bind(const FilterRow* row) { row_ = row; }
    // The keys given, sorted.
    std::vector<std::string> keys() const;
    // Reports (filterFault) every key given that the bound row lacks.
    void checkKeys(std::string_view filter) const;

private:
    // The row's input for key (a fault when the bound row lacks it); null when unbound.
    const FilterValue* rowDefault(std::string_view key) const;

    std::map<std::string, FilterValue, std::less<>> values_;
    const FilterRow* row_ = nullptr;
};

} // namespace tx
