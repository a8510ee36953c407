// The image layer's filters as data: one const row per filter, naming it and every input it reads
// with the value a missing input takes. The row is the only place a filter's defaults live: the
// filter reads its inputs through FilterParams bound to its row (Filter::apply binds them), and an
// input its row lacks, whether the caller gives it or the filter reads it, is a fault.
//
// Faults (an unknown filter name, an input key the row lacks) are faults of the code that wrote the
// name: strict mode (the tests) throws std::invalid_argument naming it, a debug build stops
// (qFatal), and a release build logs it once and goes on as before: an unknown filter gives no
// output (the effect helpers pass their input through) and an unknown input is not read.
#pragma once

#include "platform/image/filter_params.h"

#include <string>
#include <string_view>
#include <vector>

namespace tx {

struct FilterInput {
    std::string_view key;
    // The default: what a missing input (or one of another type) reads as. A picture input has a
    // null Image: none.
    FilterValue value;
};

struct FilterRow {
    std::string_view name;
    std::vector<FilterInput> inputs;

    // The input of that key, or null when the filter has none.
    const FilterInput* input(std::string_view key) const;
};

// Every row, sorted by name; built once, on first use, and constant after.
const std::vector<FilterRow>& filterTable();
// The row of that name, or null.
const FilterRow* filterRow(std::string_view name);

// Reports a fault as the head of this file says: `key` empty for an unknown filter, else an input
// of `filter` its row lacks. Returns in release builds and outside strict mode. Any thread.
void filterFault(std::string_view filter, std::string_view key = {});
// Strict mode: faults throw std::invalid_argument. Off by default; process-wide.
void setStrictFilters(bool on);
bool strictFilters();

// Shown every application of a filter by name (Filter::apply, Filter::outputImage) before it is
// checked, with the keys given: how a test collects the names and keys its callers use. Called on
// the applying thread, so it locks what it keeps.
class FilterUseRecorder {
public:
    virtual ~FilterUseRecorder() = default;
    virtual void used(std::string_view filter, const std::vector<std::string>& keys) = 0;
};
// Sets the process's recorder (null: none) and returns the one it replaces. Set it while no frame
// renders.
FilterUseRecorder* setFilterUseRecorder(FilterUseRecorder* recorder);
// Internal to the layer: hands an application to the recorder, if any.
void recordFilterUse(std::string_view filter, const FilterParams& given);

} // namespace tx
