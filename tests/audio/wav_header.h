// The 44-byte header of a WAV file for the audio tests: integer PCM or 32-bit float samples,
// interleaved, `dataBytes` of them following.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tx::test {

inline void appendLE(QByteArray& out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

inline QByteArray wavHeader(int channels, int rate, int bitsPerSample, bool floating, quint32 dataBytes)
{
    QByteArray h("RIFF");
    const int frameBytes = channels * bitsPerSample / 8;
    appendLE(h, 36 + dataBytes, 4);
    h.append("WAVEfmt ");
    appendLE(h, 16, 4);
    appendLE(h, floating ? 3 : 1, 2);
    appendLE(h, quint32(channels), 2);
    appendLE(h, quint32(rate), 4);
    appendLE(h, quint32(rate * frameBytes), 4);
    appendLE(h, quint32(frameBytes), 2);
    appendLE(h, quint32(bitsPerSample), 2);
    h.append("data");
    appendLE(h, dataBytes, 4);
    return h;
}

} // namespace tx::test
