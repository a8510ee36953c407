// The export queue's desktop actions that the composition root connects: the end-of-job sounds
// are bundled with the program.
#include "export_sounds.h"

#include "render/export_queue.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tx {

namespace {

TEST(ExportSounds, TheQueueSoundsAreBundledAndUnknownNamesAreNot)
{
    for (const QString& sound : {ExportQueue::doneSound, ExportQueue::failedSound})
        EXPECT_TRUE(QFile::exists(ExportSounds::resource(sound))) << sound.toStdString();
    EXPECT_FALSE(QFile::exists(ExportSounds::resource(QStringLiteral("Nothing"))));
    // An unknown name plays nothing and does not fail.
    ExportSounds::play(QStringLiteral("Nothing"));
}

} // namespace

} // namespace tx
