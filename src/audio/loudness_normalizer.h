// Sets clips' gain so that they reach a loudness target without pushing their peak above
// −1 dBFS. Measurements run on a small bounded pool (at most two at a time); each result lands
// on the main thread through the model's scheduler, one by one, in the order they finish.
#pragma once

#include "audio/loudness.h"
#include "audio/loudness_target.h"
#include "platform/sys/background_job.h"

#include <QUuid>

namespace tx {

class EditorDocument;

// The gain in dB for a measured clip: to the target (or the peak to −1 dBFS for the peak
// target), never past a peak of −1 dBFS, within ±30 dB.
double normalizationGain(const Loudness::Result& measured, LoudnessTarget target);

// The pool measurements run on unless the hooks name another: at most two threads.
JobLane& normalizePool();

// Measures one clip in the background and sets its gain; returns at once.
void normalize(EditorDocument& model, const QUuid& clipID, LoudnessTarget target);
// Every unmuted media clip with sound on an unlocked track, each measured as normalize() does; its
// gain is set only while its track is still unlocked. With such clips on locked tracks only, says
// the lock's refusal on the status line and measures nothing.
void normalizeAll(EditorDocument& model, LoudnessTarget target);

} // namespace tx
