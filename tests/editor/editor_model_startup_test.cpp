/*
 * Checks what a new editor model does with the state its session hands over: it adopts the
 * project, drops a document that no longer exists, marks missing media offline, publishes the
 * result and forces a first build. Stored state, hooks and files on disk must be in place before
 * make(), because the restore happens during that call. The last test swaps the fake session for a
 * real store on disk, where the state arrives later through the scheduler.
 */
#include "support/editor_fixture.h"

#include "editor/session_store_sink.h"

#include <QFile>

namespace tx::test {

namespace {

class StartUp : public EditorFixture {
protected:
    // Creates a real file with one byte, since the model looks at the disk to decide whether
    // documents and media are present.
    QString touch(const QString& name)
    {
        const QString path = dir->filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }

    // Describes an item without creating its file; a test leaves out touch() to get media that is
    // missing.
    MediaItem media(const QString& path, bool audio)
    {
        MediaItem m;
        m.url = QUrl::fromLocalFile(path);
        m.name = QFileInfo(path).fileName();
        m.hasVideo = true;
        m.hasAudio = audio;
        return m;
    }

    // Records which items the model wants thumbnails and waveforms for. It has to run before
    // make(), because the restore already asks for them.
    void hookMedia()
    {
        hooks.generateThumbs = [this](EditorModel&, const MediaItem& m) { thumbs.push_back(m.name); };
        hooks.generateWave = [this](EditorModel&, const MediaItem& m) { waves.push_back(m.name); };
    }

    std::vector<QString> thumbs, waves;
};

TEST_F(StartUp, WithoutASessionTheDefaultProjectIsBuiltAtOnce)
{
    make();
    EXPECT_EQ(session.loads, 1);
    EXPECT_EQ(model->project().tracks.size(), Project {}.tracks.size());
    EXPECT_EQ(model->project().name, QStringLiteral("Untitled"));
    EXPECT_EQ(model->status(), QString());
    EXPECT_TRUE(model->offline().isEmpty());
    EXPECT_FALSE(model->canUndo());
    EXPECT_FALSE(model->dirty());
    // The default project is published during construction, before any build has run, so readers
    // of live have something to show at once.
    EXPECT_GT(live.generation(), 0u);
    EXPECT_TRUE(builder->builds.empty());
    scheduler.runPending(); // forced: no 120 ms wait
    ASSERT_EQ(builder->builds.size(), 1u);
    EXPECT_TRUE(player->hasItem());
    EXPECT_EQ(model->signature().isEmpty(), false);
}

TEST_F(StartUp, ARestoredSessionKeepsItsExistingDocumentAndMarksMissingMediaOffline)
{
    hookMedia();
    const QString doc = touch("Trip.tavrix");
    Project p = sample();
    // Four situations in order: a file with sound, a file that was never created, a file without
    // sound and, appended below, a folder.
    p.media = {media(touch("present.mov"), true), media(dir->filePath("gone.mov"), true),
        media(touch("silent.mov"), false)};
    p.media.append(media(dir->path(), true)); // a folder is no media file
    p.media[3].name = QStringLiteral("folder");
    session.stored = SessionSink::Restored {p, QUrl::fromLocalFile(doc), true, std::nullopt};
    make();

    EXPECT_EQ(model->project(), p);
    EXPECT_EQ(model->fileURL(), QUrl::fromLocalFile(doc));
    EXPECT_TRUE(model->dirty());
    EXPECT_EQ(model->status(), QStringLiteral("Restored your last session (Trip.tavrix)."));
    // Item 1 has no file and item 3 is a folder. The two others are online and get thumbnails, but
    // only present.mov has sound and so gets a waveform.
    EXPECT_EQ(model->offline(), (QSet<QUuid> {p.media[1].id, p.media[3].id}));
    EXPECT_EQ(thumbs, (std::vector<QString> {"present.mov", "silent.mov"}));
    EXPECT_EQ(waves, (std::vector<QString> {"present.mov"}));
    EXPECT_FALSE(model->canUndo());
    // The session is told what the model took over, so that it knows this state as its own and
    // need not write it again.
    ASSERT_EQ(session.adopted.size(), 1u);
    EXPECT_EQ(session.adopted[0].project, p);
    EXPECT_EQ(session.adopted[0].fileURL, QUrl::fromLocalFile(doc));
    EXPECT_TRUE(session.adopted[0].dirty);
    EXPECT_EQ(live.project(), p);

    // The forced build replaces the debounced one the restore scheduled: one build, at once.
    scheduler.runPending();
    EXPECT_EQ(builder->builds.size(), 1u);
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), 1u);
}

TEST_F(StartUp, ARestoredSessionWhoseDocumentIsGoneIsUntitledAndClean)
{
    // The stored dirty flag is true, yet the model starts with false: the flag described changes
    // against a file that is gone. The session must adopt this corrected state and not the stored
    // one.
    session.stored = SessionSink::Restored {
        sample(), QUrl::fromLocalFile(dir->filePath("deleted.tavrix")), true, std::nullopt};
    make();
    EXPECT_FALSE(model->fileURL().has_value());
    EXPECT_FALSE(model->dirty());
    EXPECT_EQ(model->status(), QStringLiteral("Restored your last session."));
    EXPECT_FALSE(session.adopted.at(0).fileURL.has_value());
    EXPECT_FALSE(session.adopted.at(0).dirty);
}

TEST_F(StartUp, OnlyTheSeparationOfOlderVideoSoundLeavesAnUndoStep)
{
    Project p = sample();
    p.media = {media(touch("talk.mov"), true)};
    // The clip points to an item with sound, which is the condition for moving the sound to a
    // track of its own.
    p.tracks[2].clips[0].mediaID = p.media[0].id; // a video clip that still carries its sound
    session.stored = SessionSink::Restored {p, std::nullopt, true, std::nullopt};
    make();
    ASSERT_EQ(model->undoStack().size(), 1u);
    // The step holds the project exactly as stored, so one undo brings back the clip with its
    // sound inside.
    EXPECT_EQ(model->undoStack()[0].project, p);
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Moved the sound of 1 video clip onto its own audio track (linked). Undo puts it back."));
    EXPECT_EQ(live.project(), model->project());

    // Without such clips the restore leaves no step at all.
    model.reset();
    // The clips of the plain sample refer to no item with sound, so nothing is moved and there is
    // nothing to undo.
    session.stored = SessionSink::Restored {sample(), std::nullopt, true, std::nullopt};
    make();
    EXPECT_FALSE(model->canUndo());
}

TEST_F(StartUp, RoundTripsThroughTheRealSessionStore)
{
    auto storeDir = makeTempDir();
    Project p = sample();
    {
        // The inner scope ends this store before a second one opens the same folder, so the state
        // can only come from disk. flush() writes at once instead of waiting for the scheduler.
        SessionStore<Project> store(storeDir->path(), scheduler, clock);
        store.note(p, QUrl::fromLocalFile(touch("Film.tavrix")), false);
        store.flush();
    }
    SessionStore<Project> store(storeDir->path(), scheduler, clock);
    // Order matters: the model uses the sink and the sink uses the store, so both are declared
    // first and outlive it.
    SessionStoreSink sink(store);
    EditorServices s;
    s.clock = &clock;
    s.scheduler = &scheduler;
    s.session = &sink;
    s.live = &live;
    s.log = &log;
    EditorModel restored(std::move(s));
    (void)store.load(); // waits for the worker, which reads and decodes, then hands the state back
    // The loaded state reaches the model through the scheduler, so the checks below would still
    // see the default project without this call.
    scheduler.runPending();
    EXPECT_EQ(restored.project(), p);
    EXPECT_EQ(restored.fileURL(), QUrl::fromLocalFile(dir->filePath("Film.tavrix")));
    EXPECT_FALSE(restored.dirty());
    EXPECT_EQ(restored.status(), QStringLiteral("Restored your last session (Film.tavrix)."));
    EXPECT_FALSE(store.hasPending()); // adopted: not written again at once
}

} // namespace

} // namespace tx::test
