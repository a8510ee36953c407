// The project's frames as the preview draws them. The viewer shows, at a time t, the frame that
// holds t; that frame is drawn at its start on the composition's clock, which counts in 1/600 s
// ticks (or in frames, above 600 a second). Everything placed "at the playhead" starts on that
// frame, so the viewer at the playhead shows it at once. Which frame holds a time is the one rule of
// platform/sys/frame_rule.h, shared with the player; the timecode text, the frame steps and the seeks
// go through the functions here. Times are timeline seconds. Pure.
#pragma once

#include <cstdint>

namespace tx::FrameGrid {

// The rate the preview runs at for a project's stored rate: below 2, 1 a second; at most 1000.
std::int64_t rate(std::int64_t fps);
// The index of the frame that holds t (the player's own rule: a millionth of a frame before a
// frame's start already counts as that frame).
std::int64_t frameAt(double t, std::int64_t fps);
// The time frame n is drawn at.
double frameTime(std::int64_t n, std::int64_t fps);
// Where the player is sought for a playhead at t: the nearest tick of the composition's 1/600 s
// clock. A time that is not finite is returned as it is.
double seekTime(double t);
// The index of the frame the viewer shows with the playhead at t: the frame holding seekTime(t).
// This is the frame the timecode names. A time that is not a number shows frame 0.
std::int64_t shownFrame(double t, std::int64_t fps);
// The start of the frame the viewer shows with the playhead at t (frameTime of shownFrame). A
// time that is not finite is returned as it is.
double frameStart(double t, std::int64_t fps);
// The first playhead time at which the viewer shows frame n: frameTime(n), or at a rate whose
// frames do not begin on the 1/600 s clock the first tick after it. Negative n gives 0.
double showingFrame(std::int64_t n, std::int64_t fps);
// Where a step of `frames` frames from a playhead at t goes: the start of the frame that many after
// (or before) the one shown, so n steps from 0 show frame n. Not below 0; a time that is not
// finite steps from 0.
double stepped(double t, std::int64_t frames, std::int64_t fps);

// The number of frames that begin in [from, to): the frames the viewer shows of a stretch of the
// timeline. 0 when to is not after from, or either is not finite.
std::int64_t framesIn(double from, double to, std::int64_t fps);
// The playhead at the end of a timeline `duration` seconds long: the first time at which the viewer
// shows its last frame, the last picture there is (0 for an empty timeline). The end itself would
// name the frame after it, which the viewer cannot show.
double lastFrame(double duration, std::int64_t fps);

// Where a dragged time (or a length in whole frames) lands: the frame boundary nearest to t, and
// the last one at or before t and the first one at or after t (each within a millionth of a frame,
// so a time already on the grid stays where it is). A time that is not finite is returned as it is.
double nearest(double t, std::int64_t fps);
double atOrBefore(double t, std::int64_t fps);
double atOrAfter(double t, std::int64_t fps);

} // namespace tx::FrameGrid
