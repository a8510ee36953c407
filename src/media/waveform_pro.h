// Waveform extraction and its disk cache. read() decodes a file's first audio track as mono float
// at 22,050 Hz through the media layer's reader and crunches it into a WaveData as it streams.
// The cache keeps every complete waveform as one "<key>.wave" file in the "Waveforms" folder of
// the caches folder, keyed by the media file's path, size and modification time, and trims that
// folder by last access once it passes 300,000,000 bytes.
//
// Every call blocks and belongs on a background thread (the waveform task), never the main one;
// calls share nothing and may run at once. Failures are silent: an empty or missing result.
#pragma once

#include "media/wave_data.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tx {

class Clock;

struct WaveformPro {
    static constexpr double rate = 100; // buckets per second
    static constexpr int maxBuckets = 1'080'000;
    static constexpr double sampleRate = 22050; // Hz of the mono stream that is crunched
    static constexpr double progressInterval = 0.4; // seconds between partial results
    static constexpr std::int64_t trimAbove = 300'000'000; // bytes
    static constexpr std::int64_t trimBelow = 200'000'000; // bytes
    static constexpr std::uint32_t magic = 0x54585731; // "TXW1", first character most significant

    using Progress = std::function<void(const WaveData&)>;

    // The waveform of the file's first audio track. Empty (complete false) without sound or when
    // the file cannot be read. progress runs on the calling thread with partial results, at most
    // every 0.4 s of clock time and never with complete true.
    static WaveData read(const QString& path, const Progress& progress = {});
    static WaveData read(const QString& path, const Progress& progress, const Clock& clock);

    // The cache folder, created when missing (a failure shows as a failed read or write).
    static QString dir();
    // SHA-256 of "path|size|mtime.0|v2" as 64 lower-case hex digits; size 0 and time 0.0 when
    // the file's attributes cannot be read.
    static QString key(const QString& path);
    // The text that is hashed into key(); mtime in whole seconds since 1970.
    static QString keyText(const QString& path, std::int64_t size, double mtime);
    // The cached waveform of the file in its current state, if a valid cache file exists.
    static std::optional<WaveData> cached(const QString& path);
    // Writes a complete waveform of at least one bucket atomically, then trims the folder.
    static void save(const WaveData& wave, const QString& path);
    static void trim();

    // The cache file format, little-endian: magic, bucket count, rate, duration, mins, maxs, rms.
    static QByteArray encode(const WaveData& wave);
    // None for a file of 32 bytes or less, a foreign magic, no buckets or too few bytes.
    static std::optional<WaveData> decode(const QByteArray& bytes);
};

// A fixed-length list of peak magnitudes (0 to 1) of a file's first audio track, read as 16-bit
// mono at 8,000 Hz. Blocking, any thread.
struct Waveform {
    static std::vector<float> peaks(const QString& path, int buckets);
    // The windowing over already decoded samples: ceil(count / step) entries with
    // step = count / buckets (at least 1 when under 2). buckets < 1 gives nothing.
    static std::vector<float> peaks(const std::vector<std::int16_t>& samples, int buckets);
};

} // namespace tx
