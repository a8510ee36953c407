// Writes mono 16-bit WAV fixtures at an exact analysis rate, so no resampling smears their edges.
#pragma once

#include "audio/wav_header.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tx::test {

inline bool writeMonoWav(const QString& path, const std::vector<float>& samples, int rate)
{
    QByteArray data = wavHeader(1, rate, 16, false, quint32(samples.size() * 2));
    for (float s : samples) {
        const auto v = qint16(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
        appendLE(data, quint32(quint16(v)), 2);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace tx::test
