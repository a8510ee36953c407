// A 16-bit integer PCM WAV file written piece by piece: the header is written with empty sizes
// when the file opens and completed when it closes. Little-endian, interleaved. One thread at a
// time.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace tx {

class WavStream {
public:
    ~WavStream();

    // Creates the file new; false (with *error) when it cannot be created.
    bool open(const QString& path, int sampleRate, int channels, QString* error);
    // Appends interleaved samples, clipped to -1 .. 1.
    bool append(const std::vector<float>& samples, QString* error);
    // Completes the header and closes; nothing when not open.
    void close();
    bool isOpen() const { return file_.isOpen(); }

private:
    QFile file_;
    std::int64_t dataBytes_ = 0;
};

} // namespace tx
