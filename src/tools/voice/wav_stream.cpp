/*
 * Counts the bytes that append() puts behind a provisional header and writes the totals into it on
 * close(), which the destructor and a repeated open() also call so that an earlier file gets its
 * sizes.
 */
#include "tools/voice/wav_stream.h"

#include "platform/speech/wav_file.h"

#include <QtEndian>

namespace tx {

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
    const QByteArray h = WavFile::header(sampleRate, channels, 0);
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
    const QByteArray data = WavFile::pcm16(samples);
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
    // The size at offset 4 covers all that follows it: 1000 data bytes give 1036, the other 36
    // being the rest of the header. Offset 40 takes the 1000 alone.
    qToLittleEndian(std::uint32_t(36 + dataBytes_), c);
    file_.seek(4);
    file_.write(c, 4);
    qToLittleEndian(std::uint32_t(dataBytes_), c);
    file_.seek(40);
    file_.write(c, 4);
    file_.close();
}

} // namespace tx
