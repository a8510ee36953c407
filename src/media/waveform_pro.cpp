/*
 * Decodes a media file's first audio track into a WaveData, stores such results on disk, and
 * separately computes plain peak lists. read() passes chunks from an AssetReader through a
 * WaveBuilder. save() encodes a complete result under a name derived from the file's current
 * state, and cached() finds it by deriving the same name again. As that name covers size and
 * modification time, a changed file misses its old entry, which stays until trim() removes it.
 */
#include "media/waveform_pro.h"

#include "media/asset_cache.h"
#include "media/wave_builder.h"
#include "model/app_folders.h"
#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"
#include "platform/sys/clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tx {
namespace {

// Magic 4, bucket count 4, rate 8 and duration 8 bytes; the three float arrays follow directly.
constexpr int headerBytes = 24;

template <class T> void put(QByteArray& out, T value)
{
    T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// Goes through memcpy because the address inside a byte array need not be aligned for T. The
// caller must already have checked that enough bytes follow.
template <class T> T get(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return qFromLittleEndian(value);
}

void putFloats(QByteArray& out, const std::vector<float>& values)
{
    for (float v : values)
        put(out, v);
}

std::vector<float> getFloats(const char* at, std::size_t n)
{
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = get<float>(at + 4 * i);
    return out;
}

} // namespace

WaveData WaveformPro::read(const QString& path, const Progress& progress)
{
    return read(path, progress, Clock::system());
}

// The clock does nothing but pace the progress calls. Leaving before finish() returns a result
// with complete false, which save() refuses, so a failed read never becomes a cache entry.
WaveData WaveformPro::read(const QString& path, const Progress& progress, const Clock& clock)
{
    const auto asset = AssetCache::asset(path);
    const auto tracks = asset->tracks(MediaType::audio);
    if (tracks.empty())
        return {};
    AssetReader reader(asset);
    if (!reader.addAudioOutput(tracks.front().trackID, sampleRate, 1))
        return {};
    const double duration = asset->duration().seconds();
    WaveBuilder builder(std::isfinite(duration) ? duration : 0);
    if (!reader.startReading())
        return builder.partial();

    // Starting from now rather than zero means a track read within the interval reports no partial
    // result at all.
    double lastReport = clock.now();
    while (auto sample = reader.copyNextAudioSample(8192)) {
        if (sample->channels.empty() || sample->channels[0].empty())
            continue;
        const auto& mono = sample->channels[0];
        // Reaching the bucket limit ends the loop like the end of the track does, so the result is
        // still marked complete.
        if (!builder.add(mono.data(), mono.size()))
            break;
        if (progress) {
            const double now = clock.now();
            if (now - lastReport > progressInterval) {
                lastReport = now;
                // This passes the builder's own data by reference, and the next add() changes it;
                // a callback that keeps the result must copy it.
                progress(builder.partial());
            }
        }
    }
    return builder.finish();
}

QString WaveformPro::dir()
{
    const QString folder = AppFolders::caches() + QStringLiteral("/Waveforms");
    QDir().mkpath(folder);
    return folder;
}

// For path "a.wav", size 10 and mtime 5.5 the text is "a.wav|10|6.0|v2". Changing this text in any
// way orphans every existing cache file, since its name is the hash of it.
QString WaveformPro::keyText(const QString& path, std::int64_t size, double mtime)
{
    // Whole seconds, halves away from zero, written with ".0" like a shortest float print.
    const double rounded = std::round(mtime);
    return path + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')
        + QString::number(std::int64_t(rounded)) + QStringLiteral(".0|v2");
}

QString WaveformPro::key(const QString& path)
{
    const QFileInfo info(path);
    std::int64_t size = 0;
    double mtime = 0;
    if (info.exists()) {
        size = info.size();
        const QDateTime modified = info.lastModified();
        if (modified.isValid())
            mtime = double(modified.toMSecsSinceEpoch()) / 1000.0;
    }
    const QByteArray digest
        = QCryptographicHash::hash(keyText(path, size, mtime).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

QByteArray WaveformPro::encode(const WaveData& wave)
{
    QByteArray out;
    // Each bucket takes three 4-byte floats, so one bucket makes a 36-byte file.
    out.reserve(headerBytes + 12 * qsizetype(wave.maxs.size()));
    put(out, magic);
    put(out, std::uint32_t(wave.maxs.size()));
    put(out, wave.rate);
    put(out, wave.duration);
    putFloats(out, wave.mins);
    putFloats(out, wave.maxs);
    putFloats(out, wave.rms);
    return out;
}

std::optional<WaveData> WaveformPro::decode(const QByteArray& bytes)
{
    // This must precede the header reads, which need 24 bytes. It turns away no valid file, as the
    // smallest one has 36 bytes.
    if (bytes.size() <= 32)
        return std::nullopt;
    const char* at = bytes.constData();
    if (get<std::uint32_t>(at) != magic)
        return std::nullopt;
    // 64-bit, so that a huge count read from the file cannot wrap into a short length.
    const std::uint64_t n = get<std::uint32_t>(at + 4);
    // The length is checked before getFloats() allocates or reads anything, so the count can be
    // relied on below. Surplus bytes at the end are ignored.
    if (n < 1 || std::uint64_t(bytes.size()) < headerBytes + 12 * n)
        return std::nullopt;
    WaveData wave;
    wave.rate = get<double>(at + 8);
    wave.duration = get<double>(at + 16);
    wave.mins = getFloats(at + headerBytes, n);
    wave.maxs = getFloats(at + headerBytes + 4 * n, n);
    wave.rms = getFloats(at + headerBytes + 8 * n, n);
    wave.channels = 1;
    // The flag is not stored in the file; it can be set here because save() writes complete
    // waveforms only.
    wave.complete = true;
    return wave;
}

std::optional<WaveData> WaveformPro::cached(const QString& path)
{
    QFile file(dir() + QLatin1Char('/') + key(path) + QStringLiteral(".wave"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

void WaveformPro::save(const WaveData& wave, const QString& path)
{
    if (!wave.complete || wave.isEmpty())
        return;
    // The data goes to a temporary file that takes the final name at commit(), so a concurrent
    // cached() sees either the old file or the whole new one.
    QSaveFile file(dir() + QLatin1Char('/') + key(path) + QStringLiteral(".wave"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(encode(wave));
        file.commit();
    }
    trim();
}

// Works with two thresholds: nothing happens up to 300,000,000 bytes, but once above that, files
// go until less than 200,000,000 remain. The gap keeps the next saves from each having to trim
// again.
void WaveformPro::trim()
{
    const QDir folder(dir());
    if (!folder.exists())
        return;
    struct Entry {
        QString path;
        std::int64_t size;
        std::optional<qint64> accessed; // ms since 1970
    };
    std::vector<Entry> entries;
    std::int64_t total = 0;
    const auto infos = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        // Anything that is not a regular file counts as 0 bytes, so it does not bring the total
        // nearer to the limit.
        Entry e {info.absoluteFilePath(), info.isFile() ? info.size() : 0, std::nullopt};
        const QDateTime read = info.lastRead();
        if (read.isValid())
            e.accessed = read.toMSecsSinceEpoch();
        total += e.size;
        entries.push_back(std::move(e));
    }
    if (total <= trimAbove)
        return;
    // Oldest access first; entries without a date before all others; ties keep listing order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Two undated entries must compare as equal, giving false both ways, or the ordering would
        // be invalid for the sort.
        if (!a.accessed || !b.accessed)
            return !a.accessed && b.accessed;
        return *a.accessed < *b.accessed;
    });
    for (const Entry& e : entries) {
        QFile::remove(e.path);
        total -= e.size;
        if (total < trimBelow)
            break;
    }
}

// Ten samples in 3 buckets give step 3 and windows of 3, 3, 3 and 1, so four peaks: the result can
// be longer than the number asked for. With fewer samples than buckets there is one peak per
// sample.
std::vector<float> Waveform::peaks(const std::vector<std::int16_t>& samples, int buckets)
{
    if (samples.empty() || buckets < 1)
        return {};
    const std::size_t count = samples.size();
    std::size_t step = count / std::size_t(buckets);
    // Integer division gives 0 when there are more buckets than samples, and a step of 0 would
    // never advance the loop.
    if (step < 2)
        step = 1;
    std::vector<float> out;
    out.reserve((count + step - 1) / step);
    for (std::size_t i = 0; i < count; i += step) {
        const std::size_t end = std::min(i + step, count);
        int peak = 0;
        // Widening to int first lets -32768 become 32768, which a 16-bit value cannot hold; it
        // then scales to exactly 1.0.
        for (std::size_t j = i; j < end; ++j)
            peak = std::max(peak, std::abs(int(samples[j])));
        out.push_back(float(peak) * (1.0f / 32768.0f));
    }
    return out;
}

std::vector<float> Waveform::peaks(const QString& path, int buckets)
{
    const auto asset = AssetCache::asset(path);
    const auto tracks = asset->tracks(MediaType::audio);
    if (tracks.empty())
        return {};
    AssetReader reader(asset);
    if (!reader.addAudioOutput(tracks.front().trackID, 8000, 1))
        return {};
    reader.startReading();
    std::vector<std::int16_t> samples;
    while (auto sample = reader.copyNextAudioSample(8192)) {
        if (sample->channels.empty())
            break;
        // The reader gives float; the peaks are taken over 16-bit PCM as a player would get it.
        for (float v : sample->channels[0])
            samples.push_back(std::int16_t(std::clamp(std::lrint(double(v) * 32768.0), -32768L, 32767L)));
    }
    return peaks(samples, buckets);
}

} // namespace tx
