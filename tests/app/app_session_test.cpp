// The crash-recovery session in the composed program: a large session comes back after the window
// with the commands waiting for it, quitting writes the session through the model's own store (the
// support folder of this App, not one made earlier in the process), and an autosave the disk
// refuses is told once, after the window.
#include "app_driver.h"

#include "editor/session_store_sink.h"
#include "model/session_store.h"
#include "tx_delegate.h"

#include <QFile>
#include <QTimer>

namespace tx::test {

namespace {

// A track of `count` title clips back to back, as a long subtitle file leaves one.
Project longSession(int count)
{
    Project p;
    QList<Clip> clips;
    clips.reserve(count);
    for (int i = 0; i < count; ++i) {
        Clip c;
        c.name = QStringLiteral("Line %1").arg(i);
        c.kind = Clip::ClipKind::title;
        c.title = TitleSettings {};
        c.start = i * 0.7;
        c.duration = 0.6;
        clips.append(c);
    }
    p.tracks[0].clips = clips;
    return p;
}

QByteArray sessionText(const QString& support)
{
    QFile f(QDir(support).filePath(QStringLiteral("session.tavrix")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AppSession : public AppDriver {
protected:
    QString support() const { return QDir(dir->path()).filePath(QStringLiteral("support")); }

    // What an earlier run left in the support folder.
    void storeSession(const Project& p)
    {
        SessionStore<Project> store(support());
        store.note(p, QUrl(), true);
        store.flush();
    }

    // Adds a clip named `name` through the model's entry, as any command does.
    void addClip(const QString& name)
    {
        ASSERT_TRUE(app->model()
                        .edit(QStringLiteral("Add"), wholeDocument(),
                            [&name](Project& p) { p.tracks[2].clips.append(solidClip(name, RGBA {}, 0, 1)); })
                        .changed);
    }
};

TEST_F(AppSession, ALargeSessionComesBackAfterTheWindowAndTheCommandsWaitForIt)
{
    const Project stored = longSession(20000);
    storeSession(stored);
    rebuildApp(appOptions());
    // Nothing has been decoded on the main thread: the model is a stand-in that refuses edits.
    EditorModel& model = app->model();
    EXPECT_EQ(model.opening(), QStringLiteral("Opening your last session\u2026"));
    EXPECT_EQ(model.status(), *model.opening());
    EXPECT_TRUE(model.splitAtPlayhead().refusedEdit());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitUntil([&model] { return !model.opening(); }, importWait));
    EXPECT_EQ(model.project().tracks[0].clips.size(), stored.tracks[0].clips.size());
    EXPECT_EQ(model.project(), stored);
    EXPECT_EQ(model.status(), QStringLiteral("Restored your last session."));
    EXPECT_FALSE(model.canUndo());
}

// The quit path writes what was noted through the model's own store, at once: the clip is in this
// App's support folder when willTerminate returns. A folder in place of the session file is set
// aside on the way.
TEST_F(AppSession, QuittingWritesTheSessionThroughTheModelsStore)
{
    ASSERT_TRUE(QDir().mkpath(QDir(support()).filePath(QStringLiteral("session.tavrix"))));
    rebuildApp(appOptions());
    ASSERT_NO_FATAL_FAILURE(start());
    addClip(QStringLiteral("Kept at quit"));
    EXPECT_FALSE(sessionText(support()).contains("Kept at quit")) << "written before its time";
    app->delegate().willTerminate();
    EXPECT_TRUE(sessionText(support()).contains("Kept at quit"));
    EXPECT_TRUE(QFileInfo(QDir(support()).filePath(QStringLiteral("session.tavrix.in-the-way"))).isDir());
}

// A disk that refuses the autosave: the user hears of it once, after the window, in the words of
// the support folder's alerts; the earlier session stays as it was.
TEST_F(AppSession, AFailedAutosaveIsToldOnceAfterTheWindow)
{
    storeSession(longSession(3));
    rebuildApp(appOptions());
    const QByteArray earlier = sessionText(support());
    app->session().store().setFileWriter(
        [](const QString& path, const std::function<bool(const SafeFile::Put&)>& produce) {
            if (!path.endsWith(QStringLiteral("/session.tavrix")))
                return SafeFile::writeStreamed(path, produce);
            return SafeFile::Write {false, QStringLiteral("No space left on device")};
        });
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitUntil([this] { return !app->model().opening(); }, importWait));
    const auto told = [this] {
        return std::count_if(dialogs.alerts.begin(), dialogs.alerts.end(),
            [](const auto& a) { return a.first == SessionFailure::title; });
    };
    addClip(QStringLiteral("First"));
    ASSERT_TRUE(waitUntil([&] { return told() == 1; }, importWait));
    const auto& alert = *std::find_if(dialogs.alerts.begin(), dialogs.alerts.end(),
        [](const auto& a) { return a.first == SessionFailure::title; });
    EXPECT_TRUE(alert.second.contains(QStringLiteral("No space left on device")));
    EXPECT_TRUE(alert.second.contains(QStringLiteral("File \u203A Save As\u2026")));
    addClip(QStringLiteral("Second"));
    app->delegate().willTerminate(); // another failed write, at quit
    // The worker's report of it was posted before this mark: once the mark has run, so has it.
    bool reached = false;
    QTimer::singleShot(0, qApp, [&reached] { reached = true; });
    ASSERT_TRUE(waitUntil([&reached] { return reached; }, importWait));
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(sessionText(support()), earlier);
}

} // namespace

} // namespace tx::test
