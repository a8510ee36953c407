// The keyed inputs of a filter: numbers, vectors, colours, images and lists of numbers under their Core Image
// keys
// ("inputImage", "inputRadius", …).
#pragma once

#include "platform/image/image.h"
#include "platform/image/image_color.h"
#include "platform/image/image_vector.h"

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

private:
    std::map<std::string, FilterValue, std::less<>> values_;
};

} // namespace tx
