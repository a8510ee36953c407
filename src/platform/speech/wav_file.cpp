/*
 * Turns float samples into the bytes of a WAV file and back. Writing builds the header and the
 * samples in memory, joins them and hands them to the file in one call; reading loads the whole
 * file and walks its chunks until the sound is found. All numbers go through little-endian
 * conversion, so the bytes are the same on any processor. Nothing is kept between calls.
 */
#include "platform/speech/wav_file.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tx::WavFile {

namespace {

void put32(QByteArray& b, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

void put16(QByteArray& b, std::uint16_t v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

} // namespace

QByteArray header(int rate, int channels, std::uint32_t dataBytes)
{
    QByteArray b;
    b.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the sound.
    put32(b, 36 + dataBytes);
    b.append("WAVEfmt ", 8);
    put32(b, 16);
    put16(b, 1); // integer PCM
    put16(b, std::uint16_t(channels));
    put32(b, std::uint32_t(rate));
    // Bytes per second: 16000 Hz mono gives 32000.
    put32(b, std::uint32_t(rate * channels * 2));
    put16(b, std::uint16_t(channels * 2));
    put16(b, 16);
    b.append("data", 4);
    put32(b, dataBytes);
    return b;
}

QByteArray pcm16(const std::vector<float>& samples)
{
    QByteArray b;
    b.reserve(qsizetype(samples.size() * 2));
    for (float s : samples) {
        // Tested for finiteness first, since clamp lets NaN through and lround has no defined
        // result for it.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // -1 becomes -32767 and 1 becomes 32767, so -32768 is never written.
        put16(b, std::uint16_t(std::int16_t(std::lround(c * 32767.0f))));
    }
    return b;
}

bool write(const std::vector<float>& samples, int rate, const QString& path, QString* error)
{
    const std::uint64_t dataBytes = std::uint64_t(samples.size()) * 2;
    // The header's 32-bit RIFF size must hold the sound plus 36.
    if (dataBytes > 0xFFFFFFFFull - 36 || rate <= 0) {
        if (error)
            *error = QStringLiteral("The sound is too long for one file.");
        return false;
    }
    const QByteArray b = header(rate, 1, std::uint32_t(dataBytes)) + pcm16(samples);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(b) != b.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<Sound> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray b = file.readAll();
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return std::nullopt;
    Sound sound;
    bool format = false;
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const std::uint32_t size = qFromLittleEndian<std::uint32_t>(b.constData() + at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than remain rejects the file before its body is touched.
        if (std::uint64_t(body) + size > std::uint64_t(b.size()))
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            const char* f = b.constData() + body;
            const auto kind = qFromLittleEndian<std::uint16_t>(f);
            const auto channels = qFromLittleEndian<std::uint16_t>(f + 2);
            sound.rate = int(qFromLittleEndian<std::uint32_t>(f + 4));
            const auto bits = qFromLittleEndian<std::uint16_t>(f + 14);
            if (kind != 1 || channels != 1 || bits != 16 || sound.rate <= 0)
                return std::nullopt;
            // A data chunk met before the format is skipped like an unknown one.
            format = true;
        } else if (id == "data" && format) {
            // An odd last byte is dropped.
            sound.samples.resize(size / 2);
            for (std::size_t i = 0; i < sound.samples.size(); ++i)
                sound.samples[i] = qFromLittleEndian<std::int16_t>(b.constData() + body + 2 * i);
            return sound;
        }
        // Chunks start at even offsets: a size of 5 moves on by 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace tx::WavFile
