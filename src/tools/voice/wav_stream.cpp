#include "tools/voice/wav_stream.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

void put32(QByteArray& b, std::uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void put16(QByteArray& b, std::uint16_t v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

} // namespace

WavStream::~WavStream()
{
    close();
}

bool WavStream::open(const QString& path, int sampleRate, int channels, QString* error)
{
    close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file_.errorString();
        return false;
    }
    dataBytes_ = 0;
    QByteArray h;
    h.append("RIFF");
    put32(h, 36);
    h.append("WAVEfmt ");
    put32(h, 16);
    put16(h, 1); // integer PCM
    put16(h, std::uint16_t(channels));
    put32(h, std::uint32_t(sampleRate));
    put32(h, std::uint32_t(sampleRate * channels * 2));
    put16(h, std::uint16_t(channels * 2));
    put16(h, 16);
    h.append("data");
    put32(h, 0);
    if (file_.write(h) != h.size()) {
        if (error)
            *error = file_.errorString();
        file_.close();
        return false;
    }
    return true;
}

bool WavStream::append(const std::vector<float>& samples, QString* error)
{
    QByteArray data(qsizetype(samples.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        qToLittleEndian(std::int16_t(std::lround(s * 32767.0f)), data.data() + i * 2);
    }
    if (file_.write(data) != data.size()) {
        if (error)
            *error = file_.errorString();
        return false;
    }
    dataBytes_ += data.size();
    return true;
}

void WavStream::close()
{
    if (!file_.isOpen())
        return;
    char c[4];
    qToLittleEndian(std::uint32_t(36 + dataBytes_), c);
    file_.seek(4);
    file_.write(c, 4);
    qToLittleEndian(std::uint32_t(dataBytes_), c);
    file_.seek(40);
    file_.write(c, 4);
    file_.close();
}

} // namespace tx
