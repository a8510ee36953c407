// Media files made once per test run from FFmpeg's lavfi sources, shared by the media tests.
#pragma once

#include <QString>

namespace tx::test::media {

// 320x240, 30 fps, 2 s of testsrc2 in H.264 (yuv420p) with a 440 Hz sine in AAC, 48 kHz stereo.
QString clipAV();
// The same picture without sound, tagged with a 90° display rotation.
QString clipRotated();
// 3 s of a 440 Hz sine at 48 kHz stereo, 16-bit PCM WAV, amplitude 1/8 (lavfi's sine level).
QString toneWav();
// A folder that lives for the whole run.
QString fixtureDir();
// Runs ffprobe and returns one stream entry's value, e.g. probe(path, "v:0", "codec_name").
QString probe(const QString& path, const QString& stream, const QString& entry);
// Number of decoded video frames (ffprobe -count_frames).
int probeFrameCount(const QString& path);

} // namespace tx::test::media
