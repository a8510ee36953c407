// The processor level of a run (platform/image/cpu_pick.h) carried to the libraries the media layer
// runs: FFmpeg's own vector code and x264's are held to the level the project's loops take, so that
// a run capped at v3 on an AVX-512 machine is what a machine with AVX2 runs, end to end.
#pragma once

#include "platform/image/cpu_pick.h"

#include <string>

namespace tx {

// Decides the run's level (cpuLevel()) and caps FFmpeg's processor flags at it, once per process;
// returns the level. The program calls it first, before anything decodes, encodes or draws; the
// media layer calls it again before it first opens, scales or encodes anything, so that no FFmpeg
// code picks its functions before the cap.
CpuLevel startMediaAtCpuLevel();

// FFmpeg's processor flags (AV_CPU_FLAG_…) at `level`: those of `detected` (what FFmpeg found on
// this processor) that the level's instruction sets include. v4 keeps them all.
int ffmpegCpuFlagsAt(int detected, CpuLevel level);

// x264's "asm" option for a run at `level` on a processor of level `processor`: empty when the run
// takes the processor's own level (x264 then detects its own), otherwise the instruction sets by
// x264's names ("AVX2" for v3, "SSE2Fast" for plain).
std::string x264AsmAt(CpuLevel level, CpuLevel processor);

// The same for x265, which leaves AVX-512 alone unless asked: empty but at plain ("sse2").
std::string x265AsmAt(CpuLevel level, CpuLevel processor);

// The ffmpeg program's "-cpuflags" value for the same cap: the flags above the level taken off the
// program's own detection ("-avx512-avx512icl" for v3); empty when the run takes the processor's
// own level.
std::string ffmpegProgramCpuFlagsAt(CpuLevel level, CpuLevel processor);

} // namespace tx
