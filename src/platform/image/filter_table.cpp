/*
 * Holds the table of filters, with the inputs each one has and the defaults they read as, and
 * deals with names and keys the table lacks. The table is built and sorted on first use and then
 * only read: filterRow finds a row by name, FilterRow::input a key within it, and both answer null
 * for what is not there. It is the caller that turns such a null into a fault through filterFault,
 * which throws, warns or ends the process depending on the strict switch and the build. That
 * switch and the recorder of filter uses are shared by the whole process and held in atomics, so
 * they can be read from any thread without a lock.
 */
#include "platform/image/filter_table.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace tx {

namespace {
// Off at the start, so until setStrictFilters(true) the build decides what a fault does.
std::atomic<bool> strictFilterTable {false};
// Not owned: nothing here deletes it, and null means that uses are not recorded.
std::atomic<FilterUseRecorder*> filterUseRecorder {nullptr};

// One row per filter the family files register (filter_table_test.cpp holds the two lists equal):
// picture inputs first, then the others by key.
std::vector<FilterRow> makeFilterTable()
{
    // The keys of a row are the ones its filter accepts: leave one out, and both the filter's
    // typed reads of it and a caller's value for it are faults. The type of a default matters,
    // since reads convert only between numbers and vectors; numbers are therefore written as
    // doubles (3.0). Image() declares a picture key but supplies no picture, as
    // FilterParams::image returns only what was given. CIRandomGenerator takes no inputs and still
    // needs its row, because Filter treats a name without one as unknown. Example: CIBoxBlur given
    // no inputRadius reads 10 from here.
    std::vector<FilterRow> t {
        {"CIAccordionFoldTransition",
            {{"inputImage", Image()}, {"inputTargetImage", Image()}, {"inputFoldShadowAmount", 0.1},
                {"inputNumberOfFolds", 3.0}, {"inputTime", 0.0}}},
        {"CIAdditionCompositing", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIBarsSwipeTransition",
            {{"inputImage", Image()}, {"inputTargetImage", Image()}, {"inputAngle", 3.14159},
                {"inputBarOffset", 10.0}, {"inputTime", 0.0}, {"inputWidth", 30.0}}},
        {"CIBlendWithMask",
            {{"inputImage", Image()}, {"inputBackgroundImage", Image()}, {"inputMaskImage", Image()}}},
        {"CIBloom", {{"inputImage", Image()}, {"inputIntensity", 0.5}, {"inputRadius", 10.0}}},
        {"CIBokehBlur",
            {{"inputImage", Image()}, {"inputRadius", 20.0}, {"inputRingAmount", 0.0}, {"inputRingSize", 0.1},
                {"inputSoftness", 1.0}}},
        {"CIBoxBlur", {{"inputImage", Image()}, {"inputRadius", 10.0}}},
        {"CIBumpDistortion",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputRadius", 300.0},
                {"inputScale", -0.5}}},
        {"CICMYKHalftone",
            {{"inputImage", Image()}, {"inputAngle", 0.0}, {"inputCenter", ImageVector(150, 150)},
                {"inputGCR", 1.0}, {"inputSharpness", 0.7}, {"inputUCR", 0.5}, {"inputWidth", 6.0}}},
        {"CICircleSplashDistortion",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputRadius", 150.0}}},
        {"CICircularScreen",
            {{"inputImage", Image()}, {"inputAngle", 0.0}, {"inputCenter", ImageVector(150, 150)},
                {"inputSharpness", 0.7}, {"inputWidth", 6.0}}},
        {"CIColorBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIColorBurnBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIColorClamp",
            {{"inputImage", Image()}, {"inputMaxComponents", ImageVector(1, 1, 1, 1)},
                {"inputMinComponents", ImageVector(0, 0, 0, 0)}}},
        {"CIColorControls",
            {{"inputImage", Image()}, {"inputBrightness", 0.0}, {"inputContrast", 1.0},
                {"inputSaturation", 1.0}}},
        {"CIColorDodgeBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIColorInvert", {{"inputImage", Image()}}},
        {"CIColorMatrix",
            {{"inputImage", Image()}, {"inputAVector", ImageVector(0, 0, 0, 1)},
                {"inputBVector", ImageVector(0, 0, 1, 0)}, {"inputBiasVector", ImageVector(0, 0, 0, 0)},
                {"inputGVector", ImageVector(0, 1, 0, 0)}, {"inputRVector", ImageVector(1, 0, 0, 0)}}},
        {"CIColorMonochrome",
            {{"inputImage", Image()}, {"inputColor", ImageColor {0.6, 0.45, 0.3, 1}},
                {"inputIntensity", 1.0}}},
        {"CIColorPosterize", {{"inputImage", Image()}, {"inputLevels", 6.0}}},
        {"CIComicEffect", {{"inputImage", Image()}}},
        {"CIConstantColorGenerator", {{"inputColor", ImageColor {0, 0, 0, 1}}}},
        {"CIConvolution3X3",
            {{"inputImage", Image()}, {"inputBias", 0.0}, {"inputWeights", std::vector<double> {}}}},
        {"CICopyMachineTransition",
            {{"inputImage", Image()}, {"inputTargetImage", Image()}, {"inputAngle", 0.0},
                {"inputColor", ImageColor {0.6, 1, 1, 1}}, {"inputExtent", ImageVector()},
                {"inputOpacity", 1.3}, {"inputTime", 0.0}, {"inputWidth", 200.0}}},
        {"CICrystallize",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputRadius", 20.0}}},
        {"CIDarkenBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIDifferenceBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIDiscBlur", {{"inputImage", Image()}, {"inputRadius", 8.0}}},
        {"CIDisintegrateWithMaskTransition",
            {{"inputImage", Image()}, {"inputMaskImage", Image()}, {"inputTargetImage", Image()},
                {"inputShadowDensity", 0.65}, {"inputShadowOffset", ImageVector(0, -10)},
                {"inputShadowRadius", 8.0}, {"inputTime", 0.0}}},
        {"CIDisplacementDistortion",
            {{"inputImage", Image()}, {"inputDisplacementImage", Image()}, {"inputScale", 50.0}}},
        {"CIDissolveTransition",
            {{"inputImage", Image()}, {"inputTargetImage", Image()}, {"inputTime", 0.0}}},
        {"CIDivideBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIDotScreen",
            {{"inputImage", Image()}, {"inputAngle", 0.0}, {"inputCenter", ImageVector(150, 150)},
                {"inputSharpness", 0.7}, {"inputWidth", 6.0}}},
        {"CIDroste",
            {{"inputImage", Image()}, {"inputInsetPoint0", ImageVector(200, 200)},
                {"inputInsetPoint1", ImageVector(400, 400)}, {"inputRotation", 0.0}, {"inputZoom", 1.0}}},
        {"CIEdgeWork", {{"inputImage", Image()}, {"inputRadius", 3.0}}},
        {"CIEdges", {{"inputImage", Image()}, {"inputIntensity", 1.0}}},
        {"CIExclusionBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIExposureAdjust", {{"inputImage", Image()}, {"inputEV", 0.0}}},
        {"CIFalseColor",
            {{"inputImage", Image()}, {"inputColor0", ImageColor {0.3, 0, 0, 1}},
                {"inputColor1", ImageColor {1, 0.9, 0.8, 1}}}},
        {"CIGammaAdjust", {{"inputImage", Image()}, {"inputPower", 1.0}}},
        {"CIGaussianBlur", {{"inputImage", Image()}, {"inputRadius", 10.0}}},
        {"CIGlassLozenge",
            {{"inputImage", Image()}, {"inputPoint0", ImageVector(150, 150)},
                {"inputPoint1", ImageVector(350, 150)}, {"inputRadius", 100.0}, {"inputRefraction", 1.7}}},
        {"CIGloom", {{"inputImage", Image()}, {"inputIntensity", 0.5}, {"inputRadius", 10.0}}},
        {"CIHardLightBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIHatchedScreen",
            {{"inputImage", Image()}, {"inputAngle", 0.0}, {"inputCenter", ImageVector(150, 150)},
                {"inputSharpness", 0.7}, {"inputWidth", 6.0}}},
        {"CIHexagonalPixellate",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputScale", 8.0}}},
        {"CIHoleDistortion",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputRadius", 150.0}}},
        {"CIHueAdjust", {{"inputImage", Image()}, {"inputAngle", 0.0}}},
        {"CIHueBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIKaleidoscope",
            {{"inputImage", Image()}, {"inputAngle", 0.0}, {"inputCenter", ImageVector(150, 150)},
                {"inputCount", 6.0}}},
        {"CILightenBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CILineScreen",
            {{"inputImage", Image()}, {"inputAngle", 0.0}, {"inputCenter", ImageVector(150, 150)},
                {"inputSharpness", 0.7}, {"inputWidth", 6.0}}},
        {"CILinearBurnBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CILinearDodgeBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CILinearGradient",
            {{"inputColor0", ImageColor {1, 1, 1, 1}}, {"inputColor1", ImageColor {0, 0, 0, 1}},
                {"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(200, 200)}}},
        {"CILuminosityBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIMaskedVariableBlur", {{"inputImage", Image()}, {"inputMask", Image()}, {"inputRadius", 5.0}}},
        {"CIModTransition",
            {{"inputImage", Image()}, {"inputTargetImage", Image()}, {"inputAngle", 2.0},
                {"inputCenter", ImageVector(150, 150)}, {"inputCompression", 300.0}, {"inputRadius", 150.0},
                {"inputTime", 0.0}}},
        {"CIMotionBlur", {{"inputImage", Image()}, {"inputAngle", 0.0}, {"inputRadius", 20.0}}},
        {"CIMultiplyBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIMultiplyCompositing", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIOverlayBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIPageCurlTransition",
            {{"inputImage", Image()}, {"inputBacksideImage", Image()}, {"inputTargetImage", Image()},
                {"inputAngle", 0.0}, {"inputExtent", ImageVector()}, {"inputRadius", 100.0},
                {"inputTime", 0.0}}},
        {"CIPhotoEffectChrome", {{"inputImage", Image()}}},
        {"CIPhotoEffectFade", {{"inputImage", Image()}}},
        {"CIPhotoEffectInstant", {{"inputImage", Image()}}},
        {"CIPhotoEffectMono", {{"inputImage", Image()}}},
        {"CIPhotoEffectNoir", {{"inputImage", Image()}}},
        {"CIPhotoEffectProcess", {{"inputImage", Image()}}},
        {"CIPhotoEffectTonal", {{"inputImage", Image()}}},
        {"CIPhotoEffectTransfer", {{"inputImage", Image()}}},
        {"CIPinLightBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIPinchDistortion",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputRadius", 300.0},
                {"inputScale", 0.5}}},
        {"CIPixellate",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputScale", 8.0}}},
        {"CIPointillize",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputRadius", 20.0}}},
        {"CIRadialGradient",
            {{"inputCenter", ImageVector(150, 150)}, {"inputColor0", ImageColor {1, 1, 1, 1}},
                {"inputColor1", ImageColor {0, 0, 0, 1}}, {"inputRadius0", 5.0}, {"inputRadius1", 100.0}}},
        {"CIRandomGenerator", {}},
        {"CIRippleTransition",
            {{"inputImage", Image()}, {"inputShadingImage", Image()}, {"inputTargetImage", Image()},
                {"inputCenter", ImageVector(150, 150)}, {"inputExtent", ImageVector()}, {"inputScale", 50.0},
                {"inputTime", 0.0}, {"inputWidth", 100.0}}},
        {"CIRoundedRectangleGenerator",
            {{"inputColor", ImageColor {1, 1, 1, 1}}, {"inputExtent", ImageVector(0, 0, 100, 100)},
                {"inputRadius", 10.0}}},
        {"CISaturationBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIScreenBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CISmoothLinearGradient",
            {{"inputColor0", ImageColor {1, 1, 1, 1}}, {"inputColor1", ImageColor {0, 0, 0, 1}},
                {"inputPoint0", ImageVector(0, 0)}, {"inputPoint1", ImageVector(200, 200)}}},
        {"CISoftLightBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CISourceOverCompositing", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CISpotLight",
            {{"inputImage", Image()}, {"inputBrightness", 3.0}, {"inputColor", ImageColor {1, 1, 1, 1}},
                {"inputConcentration", 0.1}, {"inputLightPointsAt", ImageVector(200, 200, 0)},
                {"inputLightPosition", ImageVector(400, 600, 150)}}},
        {"CISubtractBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CISunbeamsGenerator",
            {{"inputCenter", ImageVector(150, 150)}, {"inputColor", ImageColor {1, 0.5, 0, 1}},
                {"inputMaxStriationRadius", 2.58}, {"inputStriationContrast", 1.375},
                {"inputStriationStrength", 0.5}, {"inputSunRadius", 40.0}, {"inputTime", 0.0}}},
        {"CITemperatureAndTint",
            {{"inputImage", Image()}, {"inputNeutral", ImageVector(6500, 0)},
                {"inputTargetNeutral", ImageVector(6500, 0)}}},
        {"CIThermal", {{"inputImage", Image()}}},
        {"CIToneCurve",
            {{"inputImage", Image()}, {"inputPoint0", ImageVector(0, 0)},
                {"inputPoint1", ImageVector(0.25, 0.25)}, {"inputPoint2", ImageVector(0.5, 0.5)},
                {"inputPoint3", ImageVector(0.75, 0.75)}, {"inputPoint4", ImageVector(1, 1)}}},
        {"CITorusLensDistortion",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputRadius", 160.0},
                {"inputRefraction", 1.7}, {"inputWidth", 80.0}}},
        {"CITwirlDistortion",
            {{"inputImage", Image()}, {"inputAngle", 3.14159}, {"inputCenter", ImageVector(150, 150)},
                {"inputRadius", 300.0}}},
        {"CIUnsharpMask", {{"inputImage", Image()}, {"inputIntensity", 0.5}, {"inputRadius", 2.5}}},
        {"CIVibrance", {{"inputImage", Image()}, {"inputAmount", 0.0}}},
        {"CIVignetteEffect",
            {{"inputImage", Image()}, {"inputCenter", ImageVector(150, 150)}, {"inputFalloff", 0.5},
                {"inputIntensity", 1.0}, {"inputRadius", 150.0}}},
        {"CIVividLightBlendMode", {{"inputImage", Image()}, {"inputBackgroundImage", Image()}}},
        {"CIVortexDistortion",
            {{"inputImage", Image()}, {"inputAngle", 56.55}, {"inputCenter", ImageVector(150, 150)},
                {"inputRadius", 300.0}}},
        {"CIZoomBlur",
            {{"inputImage", Image()}, {"inputAmount", 20.0}, {"inputCenter", ImageVector(150, 150)}}},
    };
    // filterRow's binary search depends on this order, so a row may be added above at any place.
    // The comparison is by character code, capitals before small letters: CIEdgeWork comes before
    // CIEdges, since W sorts below s. Change it only together with the comparison in filterRow, or
    // rows that exist would no longer be found.
    std::sort(t.begin(), t.end(), [](const FilterRow& a, const FilterRow& b) { return a.name < b.name; });
    return t;
}
} // namespace

// The key must match exactly, including case. The result points into the row itself, so it stays
// valid as long as the row does; for a row of filterTable that is until the program's statics are
// destroyed. Null is what FilterParams takes as the sign of a fault.
const FilterInput* FilterRow::input(std::string_view key) const
{
    // A plain scan, which does not rely on the order of the inputs (pictures come first, so the
    // keys as a whole are not sorted). The longest rows have eight.
    const auto it
        = std::find_if(inputs.begin(), inputs.end(), [key](const FilterInput& i) { return i.key == key; });
    return it == inputs.end() ? nullptr : &*it;
}

const std::vector<FilterRow>& filterTable()
{
    // Built by the first call, with other threads waiting until it is complete. Being const from
    // then on, it can be read without a lock, and its rows do not move, which is why a Filter can
    // keep a bare pointer to its row.
    static const std::vector<FilterRow> table = makeFilterTable();
    return table;
}

// Looking up a name is no fault in itself: an unknown one gives null and no report, which lets
// Filter::exists ask quietly while named and apply report it themselves.
const FilterRow* filterRow(std::string_view name)
{
    const auto& t = filterTable();
    // Finds the first row whose name is not below the one asked for. For "CIBlur" that is
    // CIBokehBlur, the row after CIBloom, and for a name past the last row it is the end.
    const auto it = std::lower_bound(
        t.begin(), t.end(), name, [](const FilterRow& r, std::string_view n) { return r.name < n; });
    // Both of those cases must give null, so the end is tested before the row is read, and the
    // name is then compared in full.
    return it != t.end() && it->name == name ? &*it : nullptr;
}

void setStrictFilters(bool on)
{
    // Relaxed order is enough, because the flag announces no other data: a thread faulting at the
    // same moment may act on either setting.
    strictFilterTable.store(on, std::memory_order_relaxed);
}

bool strictFilters()
{
    return strictFilterTable.load(std::memory_order_relaxed);
}

// Installs a recorder, or stops recording when given null, and returns the one it replaces so that
// the caller can put it back. The caller keeps ownership. A use already under way on another
// thread may still call the old recorder after this returns, so it has to outlive such uses.
FilterUseRecorder* setFilterUseRecorder(FilterUseRecorder* recorder)
{
    // The exchange, in its default order, pairs with the acquire load in recordFilterUse: a thread
    // that sees the new pointer also sees the recorder fully set up.
    return filterUseRecorder.exchange(recorder);
}

// Filter calls this before it checks the name or the keys, so the recorder also hears of uses that
// then turn out to be faults. No lock is held around the call: filters applied on several threads
// can reach the recorder at the same time.
void recordFilterUse(std::string_view filter, const FilterParams& given)
{
    // The pointer is loaded once, so the test and the call use the same recorder even if another
    // thread swaps it in between. The list of keys, sorted because the inputs are kept in a map,
    // is built only when there is a recorder; without one the cost is a single load.
    if (FilterUseRecorder* r = filterUseRecorder.load(std::memory_order_acquire))
        r->used(filter, given.keys());
}

// Reports a missing filter when key is empty, a missing input otherwise. It returns only in a
// build with NDEBUG and with strict filters off, and callers must be ready to go on: named then
// gives nothing, apply a null image, and a typed read the value given or, failing that, the type's
// empty value.
void filterFault(std::string_view filter, std::string_view key)
{
    // The views are copied into one string because they need not end in a null character, which %s
    // requires. The same text also serves below to recognise a repeat. For CIBoxBlur and
    // inputWidth it reads: image filter "CIBoxBlur" has no input "inputWidth".
    const std::string what = key.empty()
        ? "no image filter named \"" + std::string(filter) + "\""
        : "image filter \"" + std::string(filter) + "\" has no input \"" + std::string(key) + "\"";
    // Tested before the split by build, so strict filters throw in both kinds. In a build without
    // NDEBUG this is the one way for a caller to outlive a fault.
    if (strictFilters())
        throw std::invalid_argument(what);
#ifdef NDEBUG
    // Filters can fault on several threads at once; the lock guards the set of messages already
    // given, which they share.
    static std::mutex lock;
    static std::set<std::string> told;
    const std::scoped_lock hold(lock);
    // insert says whether the text is new, so a faulty filter applied for each frame warns once
    // instead of flooding the log. Two wrong keys of one filter are two texts and warn separately.
    // The text is passed through %s so that a percent sign in a name is not read as a format.
    if (told.insert(what).second)
        qWarning("%s", what.c_str());
#else
    // Does not return: the message is printed and the process ends at the first fault, so a
    // misspelt name or key shows up during development.
    qFatal("%s", what.c_str());
#endif
}

} // namespace tx
