// The action recorder in the composed program, offscreen: steps recorded from the timeline's AUTO
// menu on one project, replayed from the same menu on another, and read back from that project's
// saved file; the recorder's items, the REC label and deleting from the menu. A replay's pauses run
// on the test's scheduler, moved on by the test.
#include "app_driver.h"

#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "tools/auto/action_recorder.h"

#include <QFile>
#include <QToolButton>

namespace tx::test {
namespace {

class AppActions : public AppDriver {
protected:
    static void SetUpTestSuite()
    {
        sources = makeTempDir().release();
        // A dim grey picture, which Auto Enhance brightens, with a tone.
        ASSERT_TRUE(makeMedia(sources->filePath(QStringLiteral("dim.mp4")),
            {"-f", "lavfi", "-i", "color=c=0x303038:size=160x90:rate=30:duration=3", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }

    // The same program with the naming question answered by the test and the replay paced by it.
    void SetUp() override
    {
        AppDriver::SetUp();
        App::Options options = appOptions();
        options.askActionName = [this](const QStringList& lines) {
            askedLines = lines;
            return actionName;
        };
        options.actionReplay = &replayTimers;
        rebuildApp(options);
    }

    QToolButton* autoButton() const
    {
        for (QToolButton* b : app->window().findChildren<QToolButton*>())
            if ((b->text() == QStringLiteral("AUTO") || b->text() == QStringLiteral("REC \u25CF"))
                && b->isVisibleTo(&app->window()))
                return b;
        return nullptr;
    }

    // The AUTO menu's entries at one level, as it opens now: "—" for a divider.
    QList<QAction*> autoLevel(const QStringList& path = {}) const
    {
        QToolButton* button = autoButton();
        if (!button)
            return {};
        emit button->menu()->aboutToShow();
        QList<QAction*> level = button->menu()->actions();
        for (const QString& title : path) {
            QMenu* sub = nullptr;
            for (QAction* a : level)
                if (a->text() == title && a->menu())
                    sub = a->menu();
            if (!sub)
                return {};
            level = sub->actions();
        }
        return level;
    }
    static QStringList titles(const QList<QAction*>& actions)
    {
        QStringList out;
        for (QAction* a : actions)
            out << (a->isSeparator() ? QStringLiteral("\u2014") : a->text());
        return out;
    }
    void chooseAuto(const QStringList& path)
    {
        const QList<QAction*> level = autoLevel(path.mid(0, path.size() - 1));
        for (QAction* a : level)
            if (a->text() == path.last()) {
                ASSERT_TRUE(a->isEnabled()) << path.last().toStdString();
                a->trigger();
                return;
            }
        FAIL() << "no AUTO item " << path.join(QStringLiteral(" > ")).toStdString() << " in "
               << titles(level).join(QStringLiteral(" | ")).toStdString();
    }

    std::optional<Project> savedProject(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Project::decode(file.readAll());
    }

    // Runs the replay to its end: its first step at once, then its pauses half a second at a time,
    // but only while the status line does not say that a step's work is under way. That work runs
    // on the event loop and its own threads, in no time of the replay's clock, so the replay never
    // runs out of looks while a slow machine finishes it.
    bool replayUntil(const QString& status)
    {
        replayTimers.runPending();
        return waitUntil(
            [&] {
                if (model().status() != status && !model().status().endsWith(QStringLiteral("\u2026")))
                    replayTimers.advance(ActionRecorder::lookPause);
                return model().status() == status;
            },
            importWait);
    }

    static inline QTemporaryDir* sources = nullptr;
    std::optional<QString> actionName;
    QStringList askedLines;
    ManualClock replayClock;
    ManualScheduler replayTimers {replayClock};
};

TEST_F(AppActions, ARecordedActionPlayedOnAnotherProjectChangesIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const int track = videoTrack();
    ASSERT_NO_FATAL_FAILURE(
        dropFiles(pointAt(track, 0), {QUrl::fromLocalFile(sources->filePath(QStringLiteral("dim.mp4")))}));
    ASSERT_TRUE(waitUntil([&] { return clips(track).size() == 1; }, importWait));
    // The other project: the same clip, saved before anything is recorded.
    const QString other = out(QStringLiteral("other.tavrix"));
    dialogs.saveReplies.push_back(QUrl::fromLocalFile(other));
    choose({QStringLiteral("File"), QStringLiteral("Save As…")});
    ASSERT_TRUE(waitUntil([&] { return !model().saving(); }, importWait));
    ASSERT_TRUE(QFile::exists(other));

    ASSERT_NO_FATAL_FAILURE(chooseAuto({QStringLiteral("● Record an Action…")}));
    EXPECT_EQ(autoButton()->text(), QStringLiteral("REC ●"));
    EXPECT_TRUE(autoButton()->styleSheet().contains(QStringLiteral("red")));
    ASSERT_NO_FATAL_FAILURE(chooseAuto({QStringLiteral("Auto Enhance (fix exposure, contrast, colour)")}));
    ASSERT_TRUE(waitUntil(
        [&] { return model().status().startsWith(QStringLiteral("Auto Enhance fixed")); }, importWait))
        << model().status().toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseAuto({QStringLiteral("Fade In and Out at the Ends")}));
    actionName = QStringLiteral("Finish");
    ASSERT_NO_FATAL_FAILURE(chooseAuto({QStringLiteral("■ Stop Recording (2 steps)")}));
    EXPECT_EQ(askedLines,
        (QStringList {QStringLiteral("• Auto Enhance"), QStringLiteral("• Fade in and out (1.0 s)")}));
    EXPECT_EQ(autoButton()->text(), QStringLiteral("AUTO"));
    EXPECT_EQ(titles(autoLevel({QStringLiteral("Actions"), QStringLiteral("Finish")})),
        (QStringList {QStringLiteral("▶ Play on This Timeline"),
            QStringLiteral("Auto Enhance → Fade in and out (1.0 s)"), QStringLiteral("Export…"),
            QStringLiteral("Delete")}));

    // Open the other project, leaving this one's changes unsaved, and play the action on it.
    dialogs.unsavedChoice = FileDialogs::UnsavedChoice::dontSave;
    dialogs.openReplies.push_back(QUrl::fromLocalFile(other));
    choose({QStringLiteral("File"), QStringLiteral("Open Project…")});
    // The file is read off the main thread: in place once the model is no longer opening it.
    ASSERT_TRUE(waitUntil(
        [&] { return !model().opening() && model().fileURL() == QUrl::fromLocalFile(other); }, importWait));
    ASSERT_EQ(clips(videoTrack()).size(), 1);
    ASSERT_TRUE(clips(videoTrack())[0].effects.isEmpty());
    const double replayStart = replayClock.now();
    ASSERT_NO_FATAL_FAILURE(chooseAuto(
        {QStringLiteral("Actions"), QStringLiteral("Finish"), QStringLiteral("▶ Play on This Timeline")}));
    ASSERT_TRUE(replayUntil(QStringLiteral("Action \"Finish\" done (2 steps).")))
        << model().status().toStdString();
    // Each step was followed by its pause on the test's clock.
    EXPECT_GE(replayClock.now() - replayStart, 2 * ActionRecorder::stepPause);
    choose({QStringLiteral("File"), QStringLiteral("Save")});
    ASSERT_TRUE(waitUntil([&] { return !model().saving(); }, importWait));

    const auto saved = savedProject(other);
    ASSERT_TRUE(saved);
    const Clip* clip = nullptr;
    for (const Track& t : saved->tracks)
        if (t.kind == TrackKind::video && !t.clips.isEmpty())
            clip = &t.clips.first();
    ASSERT_TRUE(clip);
    EXPECT_TRUE(std::any_of(clip->effects.begin(), clip->effects.end(),
        [](const EffectInstance& e) { return e.presetID == QStringLiteral("auto.enhance"); }));
    EXPECT_EQ(clip->fadeIn, 1.0);
    EXPECT_EQ(clip->fadeOut, 1.0);
    // Nothing of the replay went into a recording.
    EXPECT_FALSE(app->actions().recording());
    EXPECT_TRUE(app->actions().steps().isEmpty());
}

TEST_F(AppActions, TheAutoMenuEndsWithTheRecorderAndDeleteRewritesTheLibrary)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList top = titles(autoLevel());
    ASSERT_GE(top.size(), 4);
    EXPECT_EQ(top.mid(top.size() - 4),
        (QStringList {QStringLiteral("Fade In and Out at the Ends"), QStringLiteral("—"),
            QStringLiteral("● Record an Action…"), QStringLiteral("Actions")}));
    EXPECT_EQ(titles(autoLevel({QStringLiteral("Actions")})),
        (QStringList {QStringLiteral("Record one: AUTO › Record an Action"), QStringLiteral("—"),
            QStringLiteral("Import Action…")}));
    EXPECT_EQ(autoButton()->toolTip(),
        QStringLiteral("Auto Edit, Beat Sync, Scene Detect, Silence Cut, Auto Enhance and recorded Actions"));

    ASSERT_NO_FATAL_FAILURE(chooseAuto({QStringLiteral("● Record an Action…")}));
    EXPECT_TRUE(titles(autoLevel()).contains(QStringLiteral("■ Stop Recording (0 steps)")));
    ASSERT_NO_FATAL_FAILURE(chooseAuto({QStringLiteral("Fade In and Out at the Ends")}));
    EXPECT_TRUE(titles(autoLevel()).contains(QStringLiteral("■ Stop Recording (1 step)")));
    ASSERT_NO_FATAL_FAILURE(chooseAuto({QStringLiteral("■ Stop Recording (1 step)")})); // discarded
    EXPECT_TRUE(app->actions().saved().isEmpty());

    app->actions().setSaved({RecordedAction {QUuid::createUuid(), QStringLiteral("Old"), {}},
        RecordedAction {QUuid::createUuid(), QStringLiteral("Keep"), {RecAction::SceneDetect {}}}});
    EXPECT_EQ(titles(autoLevel({QStringLiteral("Actions")})),
        (QStringList {QStringLiteral("Old"), QStringLiteral("Keep"), QStringLiteral("—"),
            QStringLiteral("Import Action…")}));
    ASSERT_NO_FATAL_FAILURE(
        chooseAuto({QStringLiteral("Actions"), QStringLiteral("Old"), QStringLiteral("Delete")}));
    QFile library(
        QDir(QString::fromUtf8(qgetenv("TX_SUPPORT_DIR"))).filePath(QStringLiteral("actions.json")));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    const auto stored = RecordedActions::decodeLibrary(library.readAll());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->first().name, QStringLiteral("Keep"));
}

} // namespace
} // namespace tx::test
