// A section of the clip adjustments built in this library. It keeps its widgets for as long as it
// is shown and takes every newly published state of its clip through refresh(), which sets the
// shown values in place and writes nothing, so a control under the mouse survives the project
// being replaced during a drag. Main thread only.
#pragma once

namespace tx {

struct Clip;

class InspectorSection {
public:
    virtual ~InspectorSection() = default;
    // Shows the clip as the project now holds it, at the model's playhead: keyframed values at
    // EditorModel::keyTime.
    virtual void refresh(const Clip& clip) = 0;
};

} // namespace tx
