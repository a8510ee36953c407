// File › Import Subtitles in the composed program, offscreen: the "Reading …" line the import puts
// on the status line while the file is read in the background is replaced however the import ends,
// a refused file included.
#include "app_driver.h"
#include "tools/captions/caption_clips.h"
#include "ui/captions/captions_voice_menu_items.h"

#include <QFile>

namespace tx::test {
namespace {

class AppSubtitleStatus : public AppDriver {
protected:
    QString write(const QString& name, const QByteArray& text) const
    {
        QFile f(out(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // Chooses File › Import Subtitles with `path` in the panel; true once the import has ended
    // with an alert or a placed file.
    bool import(const QString& path)
    {
        const std::size_t alerts = dialogs.alerts.size();
        const int version = model().historyVersion();
        dialogs.openReplies.push_back(QUrl::fromLocalFile(path));
        choose({QStringLiteral("File"), CaptionsVoiceMenuItems::importSubtitles});
        return waitUntil(
            [&] { return dialogs.alerts.size() > alerts || model().historyVersion() != version; },
            importWait);
    }
};

TEST_F(AppSubtitleStatus, EveryEndOfAnImportReplacesItsReadingLine)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QByteArray cue = "1\n00:00:01,000 --> 00:00:02,500\nHello there\n";
    QDir(dir->path()).mkdir(QStringLiteral("folder.srt"));
    const QString gone = write(QStringLiteral("gone.srt"), cue);
    struct Case {
        const char* name;
        QString path;
        QString alert; // the alert's title; none when the file is placed
        QString status;
        std::function<void()> before = {};
    };
    const Case cases[] = {
        {"no cues", write(QStringLiteral("notes.srt"), "just some notes\n"),
            QStringLiteral("No captions found"), QStringLiteral("No captions were imported from notes.srt.")},
        {"a folder", out(QStringLiteral("folder.srt")), QStringLiteral("Couldn't read that file"),
            QStringLiteral("No captions were imported from folder.srt.")},
        {"gone before it was read", gone, QStringLiteral("Couldn't read that file"),
            QStringLiteral("No captions were imported from gone.srt."), [&] { QFile::remove(gone); }},
        {"read and placed", write(QStringLiteral("subs.srt"), cue), {},
            QStringLiteral("Imported 1 caption from subs.srt.")},
        // The captions track is locked now, so placing the same file is refused.
        {"a locked captions track", out(QStringLiteral("subs.srt")), Captions::lockedTitle,
            QStringLiteral("No captions were imported from subs.srt."),
            [&] {
                for (const Track& t : model().project().tracks) {
                    if (t.name == Captions::trackName) {
                        EXPECT_TRUE(model().setTrackFlag(t.id, EditorModel::TrackFlag::locked, true).changed);
                    }
                }
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        const std::size_t alerts = dialogs.alerts.size();
        ASSERT_TRUE(import(c.path)) << model().status().toStdString();
        if (c.alert.isEmpty()) {
            EXPECT_EQ(dialogs.alerts.size(), alerts);
        } else {
            ASSERT_EQ(dialogs.alerts.size(), alerts + 1);
            EXPECT_EQ(dialogs.alerts.back().first, c.alert);
        }
        EXPECT_EQ(model().status(), c.status);
        EXPECT_FALSE(model().status().endsWith(u'\u2026'));
    }
}

// A status put up while the file was read is newer than the "Reading …" line and stays.
TEST_F(AppSubtitleStatus, ANewerStatusIsLeftInPlace)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString path = write(QStringLiteral("notes.srt"), "just some notes\n");
    dialogs.openReplies.push_back(QUrl::fromLocalFile(path));
    choose({QStringLiteral("File"), CaptionsVoiceMenuItems::importSubtitles});
    EXPECT_EQ(model().status(), QStringLiteral("Reading notes.srt\u2026"));
    model().setStatus(QStringLiteral("Saved."));
    ASSERT_TRUE(waitUntil([&] { return !dialogs.alerts.empty(); }, importWait));
    EXPECT_EQ(model().status(), QStringLiteral("Saved."));
}

} // namespace
} // namespace tx::test
