// Whether an edited value can still be written: the document codec writes only finite numbers, so
// a clip or track holding NaN or an infinity would make every save and every crash-recovery session
// fail from then on. The editor model's entry points refuse such edits. Main thread.
#pragma once

namespace tx {

struct Clip;
struct Track;

bool storable(const Clip& clip);
// The track's own settings and those of its clips that differ from `before`'s; the others were
// checked when they were accepted.
bool storable(const Track& track, const Track& before);

} // namespace tx
