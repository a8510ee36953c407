// Media files made from FFmpeg's lavfi sources once per build, before the first test that needs them,
// shared by the media tests of every test process.
#pragma once

#include <QString>

namespace tx::test::media {

// 320x240, 30 fps, 2 s of testsrc2 in H.264 (yuv420p) with a 440 Hz sine in AAC, 48 kHz stereo.
QString clipAV();
// The same picture without sound, tagged with a 90° display rotation.
QString clipRotated();
// 3 s of a 440 Hz sine at 48 kHz stereo, 16-bit PCM WAV, amplitude 1/8 (lavfi's sine level).
QString toneWav();
// 320x240, 30 fps, 4 s of testsrc2 in H.264 with a sine in AAC, its index at the front of the file
// (so that a copy cut short still opens and declares 4 s).
QString clipIndexFirst();
// A copy of `path` keeping only the first `fraction` of its bytes, as a download or copy that
// stopped part way leaves it. Made once per name.
QString cutShort(const QString& path, double fraction, const QString& name);
// A PNG whose header claims width × height (up to 2^31 - 1 each) with a few rows of grey data:
// decoders that trust the header are asked for that size.
QString pngClaiming(quint32 width, quint32 height, const QString& name);

// A folder of this process's own that lives for the whole run, for files a test makes.
QString fixtureDir();
// Runs ffprobe and returns one stream entry's value, e.g. probe(path, "v:0", "codec_name").
QString probe(const QString& path, const QString& stream, const QString& entry);
// Number of decoded video frames (ffprobe -count_frames).
int probeFrameCount(const QString& path);

} // namespace tx::test::media
