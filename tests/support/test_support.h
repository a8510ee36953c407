// Helpers shared by every test executable.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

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

// A folder of fixtures made once and then shared by every test process of the build: CTest runs
// each test in a process of its own, and making the same files in each costs far more than the
// tests themselves. The folder is "<TX_TEST_TMP or the system temporary folder>/<name>-<hash of
// recipe>", so a changed recipe gets a new folder. The first process to need it calls make() on a
// fresh folder beside it and renames that into place in one step; a process racing it keeps
// whichever folder landed first. A folder at the final path is therefore always complete.
// Processes that find no folder wait for the one making it (a file lock, which ThreadSanitizer
// does not track, so make() may start programs). Returns the folder, or an empty string when make()
// failed (its folder is then removed). make() must not call this again for the same name.
QString sharedFixtureDir(
    const QString& name, const QByteArray& recipe, const std::function<bool(const QString& dir)>& make);
// Whether a time (seconds) lies on the frame grid of `fps` frames a second, within a microframe.
inline bool onFrameGrid(double t, std::int64_t fps)
{
    return std::abs(t * double(fps) - std::round(t * double(fps))) < 1e-6;
}

// The final path sharedFixtureDir gives for `name` and `recipe`, whether made yet or not.
QString sharedFixturePath(const QString& name, const QByteArray& recipe);

} // namespace tx::test
