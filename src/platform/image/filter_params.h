// The keyed inputs of a filter: numbers, vectors, colours, images and lists of numbers under their Core Image
// keys
// ("inputImage", "inputRadius", …).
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

class FilterParams {
public:
    FilterParams() = default;
    FilterParams(std::initializer_list<std::pair<const std::string, FilterValue>> values)
        : values_(values)
    {
    }

    void set(const std::string& key, FilterValue v) { values_[key] = std::move(v); }
    const FilterValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Typed reads with a fallback for a missing key or a value of another type. A number read as
    // a vector is a one-component vector; a one-component vector read as a number is its x.
    double number(std::string_view key, double fallback) const;
    ImageVector vector(std::string_view key, const ImageVector& fallback) const;
    ImageColor color(std::string_view key, const ImageColor& fallback) const;
    // A null image when absent.
    Image image(std::string_view key) const;

    // Blur and neighbourhood radii, bounded so that a damaged value cannot exhaust memory.
    static constexpr double kMaxRadius = 500;
    // "inputRadius" held to [0, kMaxRadius]; 0 when it is not finite.
    double radius(double fallback) const
    {
        return bounded(number("inputRadius", fallback), 0, kMaxRadius, 0);
    }

private:
    std::map<std::string, FilterValue, std::less<>> values_;
};

} // namespace tx
