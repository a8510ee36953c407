// A filter by its Core Image name, with keyed inputs, as effects build them: make it, set values,
// read its output. The filters the layer knows are listed in one table (filter.cpp and the family
// files it gathers).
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
    // The filter of that name, or nothing when the layer has none.
    static std::optional<Filter> named(std::string_view name);
    static bool exists(std::string_view name);
    // One-shot: the output of the named filter with these inputs; a null Image for an unknown
    // name or a filter without output.
    static Image apply(std::string_view name, const FilterParams& params);

    const std::string& name() const { return name_; }
    void setValue(const std::string& key, FilterValue v) { params_.set(key, std::move(v)); }
    const FilterParams& params() const { return params_; }
    // The output picture; a null Image when the inputs do not make one (e.g. no input image).
    Image outputImage() const;

private:
    using Function = Image (*)(const FilterParams&);
    Filter(std::string name, Function fn)
        : name_(std::move(name))
        , fn_(fn)
    {
    }

    std::string name_;
    Function fn_ = nullptr;
    FilterParams params_;
};

} // namespace tx
