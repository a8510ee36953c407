// Helpers shared by every test executable.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace tx::test {

// A fresh folder removed when the returned object dies. Lives under TX_TEST_TMP when set.
std::unique_ptr<QTemporaryDir> makeTempDir();

// Runs a program with an argument list (never a shell); returns its exit code, or -1 when it could
// not start. Standard output is stored in *out when given.
int runProgram(
    const QString& program, const QStringList& args, QByteArray* out = nullptr, int timeoutMs = 120000);

// Makes a media file from FFmpeg's lavfi sources, e.g.
// makeMedia(path, {"-f","lavfi","-i","testsrc2=size=320x240:rate=30:duration=2"}).
// The output path is appended; "-y" and quiet logging are added. Returns true on success.
bool makeMedia(const QString& path, const QStringList& inputAndCodecArgs);

} // namespace tx::test
