// A seam of the project file reads that EditorModel::open starts: a step run on the reading thread
// before each piece of the file is read, so that a test can hold a read there until it lets it go
// (and see that a later open or the model's end stops it). None in the program.
#pragma once

#include <functional>

namespace tx {

// Process-wide; empty: no step. A read takes the step that was set when its open began.
void setDocumentReadStepForTests(std::function<void()> step);

} // namespace tx
