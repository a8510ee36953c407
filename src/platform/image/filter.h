// A filter by its Core Image name, with keyed inputs, as effects build them: make it, set values,
// read its output. The filters the layer knows are the rows of its filter table (filter_table.h),
// each with the inputs it reads and their defaults; the family files register the functions.
// Naming a filter or an input the table lacks is a fault, handled as filter_table.h says.
//
// Layer blending: the blend-mode filters ("CIMultiplyBlendMode" … "CILuminosityBlendMode") and
// "CIAdditionCompositing" composite "inputImage" over "inputBackgroundImage" themselves, weighting
// the layer by its alpha once (a transparent layer leaves the background untouched). Their output
// is the finished composite: do not mix it with the background again through a mask made from the
// layer's alpha, or a half-transparent layer ends up weighted by a power of its alpha.
#pragma once

#include "platform/image/filter_params.h"

#include <optional>
#include <string>
#include <string_view>

namespace tx {

class Filter {
public:
    // The filter of that name, or nothing (a fault) when the layer has none.
    static std::optional<Filter> named(std::string_view name);
    // Whether the layer has the filter; asking is no fault.
    static bool exists(std::string_view name);
    // One-shot: the output of the named filter with these inputs; a null Image for an unknown
    // name (a fault) or a filter without output.
    static Image apply(std::string_view name, FilterParams params);

    const std::string& name() const { return name_; }
    void setValue(const std::string& key, FilterValue v) { params_.set(key, std::move(v)); }
    const FilterParams& params() const { return params_; }
    // The output picture; a null Image when the inputs do not make one (e.g. no input image).
    Image outputImage() const;

private:
    using Function = Image (*)(const FilterParams&);
    Filter(std::string name, Function fn, const FilterRow* row)
        : name_(std::move(name))
        , fn_(fn)
        , row_(row)
    {
    }

    std::string name_;
    Function fn_ = nullptr;
    const FilterRow* row_ = nullptr;
    FilterParams params_;
};

} // namespace tx
