// 16-bit PCM mono WAV files: the chunk files the transcription writes and the recogniser reads.
// Any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tx::WavFile {

// The 44-byte header of a 16-bit PCM file of `channels` interleaved channels at `rate` whose sound
// takes `dataBytes` bytes.
QByteArray header(int rate, int channels, std::uint32_t dataBytes);

// The samples (clipped to -1..1, anything not finite as silence) as 16-bit little-endian PCM.
QByteArray pcm16(const std::vector<float>& samples);

// Writes the samples (clipped to -1..1) as 16-bit little-endian PCM, one channel, at `rate`.
// The file is created new; false when it cannot be created or written (*error says why).
bool write(const std::vector<float>& samples, int rate, const QString& path, QString* error = nullptr);

struct Sound {
    std::vector<short> samples;
    int rate = 0;
};
// Reads a 16-bit PCM mono file; none for anything else.
std::optional<Sound> read(const QString& path);

} // namespace tx::WavFile
