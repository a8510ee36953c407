/*
 * Drives an editor model by hand, with a manual scheduler, a fake player and a fake builder, and
 * checks what follows an edit: an undo step, publication to live, a session note, a redraw and,
 * when timing changed, a preview build after a 0.12 s wait. Builds wait for the scheduler and
 * seeks stay in flight until landSeek(), so the tests decide the order in which things finish. The
 * fixture settles the model and records counts first, and later checks are relative to them. The
 * TimingSignature tests cover the text that separates timing edits from other edits, including its
 * reuse between calls on one thread.
 */
#include "support/editor_fixture.h"

#include <functional>
#include <thread>

#include "editor/timing_signature.h"

namespace tx::test {

namespace {

class Pipeline : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = sample(); });
        // One second outlasts the 0.12 s rebuild wait, so the build for the sample has run by now.
        // Its seeks must land too, because one left in flight would hold back the first seek of a
        // test.
        scheduler.advance(1.0);
        while (!player->inFlight.empty())
            landSeek();
        // The baselines are read after everything has settled, so builds0 + 1 in a test means
        // exactly the build that the test itself caused.
        builds0 = builder->builds.size();
        notes0 = session.notes.size();
        redraws0 = player->redraws;
        seeks0 = player->seeks.size();
        generation0 = live.generation();
        // Replacing the project marks it as changed, so the flag is cleared for the tests that
        // check whether their own edit sets it.
        model->setDirty(false);
    }

    // Opacity is not part of the timing signature, which makes this the edit for tests that expect
    // a redraw or a publication but no build.
    void setOpacity(double v)
    {
        (void)model->update(
            model->project().tracks[2].clips[0].id, [&](Clip& c) { c.transform.opacity.value = v; });
    }

    std::size_t builds0 = 0, notes0 = 0, seeks0 = 0;
    int redraws0 = 0;
    std::uint64_t generation0 = 0;
};

TEST_F(Pipeline, EqualAssignmentLeavesNoStepYetRedrawsPublishesAndNotes)
{
    // The stack need not be empty here, since SetUp already made an edit, so the test compares
    // sizes.
    const int steps = int(model->undoStack().size());
    int changed = 0;
    QObject::connect(model.get(), &EditorModel::documentChanged, [&] { ++changed; });
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = model->project(); });
    scheduler.advance(1.0);

    // The project after the edit equals the one before it, so there is nothing to undo and nothing
    // to save. The steps after that comparison still run, as the counts below show.
    EXPECT_EQ(int(model->undoStack().size()), steps);
    EXPECT_FALSE(model->dirty());
    EXPECT_GT(changed, 0);
    EXPECT_GT(live.generation(), generation0);
    EXPECT_EQ(player->redraws, redraws0 + 1);
    // A paused picture is drawn again through a single seek with tolerance 0; a looser seek could
    // land on a neighbouring frame.
    ASSERT_EQ(player->seeks.size(), seeks0 + 1);
    EXPECT_EQ(player->seeks.back().toleranceBefore, 0.0);
    EXPECT_EQ(session.notes.size(), notes0 + 1);
    EXPECT_EQ(builder->builds.size(), builds0);
}

TEST_F(Pipeline, NonTimingChangeWhilePausedRedrawsWithoutABuild)
{
    setOpacity(0.5);
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds0);
    EXPECT_EQ(player->redraws, redraws0 + 1);
    EXPECT_EQ(live.project(), model->project());
    EXPECT_TRUE(model->dirty());
    // update() was given no label, so this one is made by the model.
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Adjust A"));
}

TEST_F(Pipeline, TenTimingChangesWithin100msBuildOnceFromTheLastProject)
{
    // The edits are 0.01 s apart, so the next one arrives long before the 0.12 s wait of the one
    // before it is over. The last edit leaves start at 5 + 10 * 0.1 = 6.
    for (int i = 1; i <= 10; ++i) {
        (void)model->edit(QStringLiteral("Move clip"), wholeDocument(),
            [&](Project& p) { p.tracks[2].clips[1].start = 5 + i * 0.1; });
        scheduler.advance(0.01);
    }
    EXPECT_EQ(builder->builds.size(), builds0);
    // The loop ended 0.01 s after the last edit, so 0.11 s more completes its 0.12 s wait.
    scheduler.advance(0.11);
    ASSERT_EQ(builder->builds.size(), builds0 + 1);
    EXPECT_EQ(builder->builds.back(), model->project());
    EXPECT_FALSE(builder->exportFlags.back());
    // The stored signature has to match the project just built, as it is what later edits are
    // compared with.
    EXPECT_EQ(model->signature(), timingSignature(model->project()));
    // A timer left over from one of the earlier nine edits would fire within this second and add a
    // build.
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds0 + 1);
}

TEST_F(Pipeline, ForcedRebuildBuildsAtOnceAndCancelsThePendingOne)
{
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 4; });
    // The edit has already scheduled a delayed build. Forcing one makes it due now, so
    // runPending() starts it although no time has passed.
    model->scheduleRebuild(true);
    scheduler.runPending();
    EXPECT_EQ(builder->builds.size(), builds0 + 1);
    // Time now runs well past the 0.12 s wait, which shows that the delayed build was dropped and
    // not merely late.
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds0 + 1);
}

TEST_F(Pipeline, WhilePlayingANonTimingChangeOnlyPublishesAndNotes)
{
    model->togglePlay();
    // The counts are read again after togglePlay(), because starting playback may itself seek or
    // redraw.
    const std::size_t seeks = player->seeks.size();
    const int redraws = player->redraws;
    const std::size_t notes = session.notes.size();
    // The scheduler is not advanced after this edit, so the note and the publication checked below
    // happen inside the edit itself. No redraw is needed, since running playback shows new
    // pictures anyway.
    setOpacity(0.3);
    EXPECT_EQ(player->seeks.size(), seeks);
    EXPECT_EQ(player->redraws, redraws);
    EXPECT_EQ(session.notes.size(), notes + 1);
    EXPECT_EQ(live.project(), model->project());
    EXPECT_TRUE(model->playing());
}

TEST_F(Pipeline, RebuildKeepsThePlayheadAndThePlayState)
{
    // Paused: the new item is sought to the old time and stays paused.
    model->seek(3.0, true);
    landSeek();
    const int plays = player->plays;
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 4; });
    // This passes the 0.12 s wait and lets the build finish, but not its seek: rebuilding() stays
    // true until the new item has landed at the old time.
    scheduler.advance(0.2);
    EXPECT_TRUE(model->rebuilding());
    ASSERT_FALSE(player->inFlight.empty());
    EXPECT_DOUBLE_EQ(player->inFlight.back().time, 3.0);
    // The new item must show the very frame the old one showed, so its seek allows no tolerance.
    EXPECT_EQ(player->inFlight.back().toleranceAfter, 0.0);
    landSeek();
    EXPECT_FALSE(model->rebuilding());
    // An unchanged count of play calls proves that a paused model does not start the player after
    // a rebuild.
    EXPECT_EQ(player->plays, plays);
    EXPECT_DOUBLE_EQ(model->playhead(), 3.0);

    // Playing: playback resumes at the time the build found, re-anchored.
    model->togglePlay();
    player->time = 3.0;
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 5; });
    // Exactly the rebuild wait, so the playhead read next is the time at which the build took
    // over. The duration went from 4 to 5 because repeating 4 would not be a timing change.
    scheduler.advance(0.12);
    const double t = model->playhead();
    ASSERT_TRUE(model->rebuilding());
    const int playsBefore = player->plays;
    landSeek();
    EXPECT_EQ(player->plays, playsBefore + 1);
    // The playhead is computed from a start time and a wall time. Both are set anew at the
    // landing; with the old pair, the time spent on the rebuild would be added and the playhead
    // would jump ahead.
    EXPECT_DOUBLE_EQ(model->playStartTime(), t);
    EXPECT_DOUBLE_EQ(model->playStartWall(), clock.now());
    EXPECT_TRUE(model->playing());
}

TEST_F(Pipeline, ALandingFromTheSwappedOutItemIsIgnored)
{
    // With hold set, a started build stays unfinished until release(), which leaves room to seek
    // on the old item in the meantime.
    builder->hold = true;
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 4; });
    scheduler.advance(0.2);
    model->seek(1.0, true); // in flight on the old item
    model->seek(2.0, true); // pending
    builder->release();
    scheduler.runPending();
    // The old seek was interrupted by the swap; only the rebuild's own seek is in flight.
    ASSERT_EQ(player->inFlight.size(), 1u);
    // The seek of a rebuild is tracked apart from the model's own seeks, so seekInFlight() is
    // false although the player has one to finish.
    EXPECT_FALSE(model->seekInFlight());
    landSeek();
    // Had the pending seek to 2.0 outlived the swap, this landing would have started it and
    // inFlight would not be empty.
    EXPECT_TRUE(player->inFlight.empty());
    EXPECT_FALSE(model->rebuilding());
}

TEST_F(Pipeline, AFailedBuildShowsWhyAndIsNotRetriedByANonTimingChange)
{
    builder->failWith = QStringLiteral("The file is damaged.");
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 4; });
    scheduler.advance(0.2);
    EXPECT_EQ(model->status(), QStringLiteral("Couldn't build the preview: The file is damaged."));
    const std::size_t builds = builder->builds.size();
    // The failure leaves the player with an item, so the preview is not blank while the status
    // tells why.
    ASSERT_TRUE(player->hasItem());
    // The timing is the same as in the failed attempt, so trying again could only repeat the
    // error; the count must stay where it is even after a full second.
    setOpacity(0.2);
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds);
}

TEST_F(Pipeline, ACancelledBuildThatFailsSetsNoStatus)
{
    builder->hold = true;
    builder->failWith = QStringLiteral("boom");
    // The status is emptied first, so that text found later can only come from a build of this
    // test.
    model->setStatus(QString());
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 4; });
    scheduler.advance(0.2); // first build running
    (void)model->edit(QStringLiteral("Trim clip"), wholeDocument(),
        [](Project& p) { p.tracks[2].clips[1].duration = 4.5; });
    // The second edit came while the first build was held, so this failure belongs to a result
    // nobody waits for. Showing it would report an error for a project that has since changed.
    builder->release(); // the superseded one fails
    scheduler.runPending();
    EXPECT_EQ(model->status(), QString());
    // The build for the 4.5 s clip starts now. Its failure is shown, which proves that the silence
    // above came from being superseded and not from errors getting lost.
    scheduler.advance(0.2);
    builder->release();
    scheduler.runPending();
    EXPECT_EQ(model->status(), QStringLiteral("Couldn't build the preview: boom"));
}

TEST_F(Pipeline, AFinishedBuildRepublishesTheCurrentProjectNotItsSnapshot)
{
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 4; });
    // Only 0.05 s of the 0.12 s wait have passed, so the opacity edit comes before the build would
    // start. The build still holds the older opacity, which means its project is captured when the
    // rebuild is scheduled.
    scheduler.advance(0.05);
    setOpacity(0.25); // no timing change: no new build, the running one keeps its older snapshot
    scheduler.advance(0.2);
    ASSERT_EQ(builder->builds.size(), builds0 + 1);
    EXPECT_NE(builder->builds.back(), model->project());
    // Publishing the build's own snapshot at the end would take the opacity back to its old value
    // in the live picture.
    EXPECT_EQ(live.project(), model->project());
}

TEST_F(Pipeline, SuppressedAssignmentRecordsNothingButStillPublishesAndNotes)
{
    const int version = model->historyVersion();
    const std::size_t notes = session.notes.size();
    // Suppression covers the history and the dirty flag only. It must be switched off again, or
    // later edits would leave no undo step either.
    model->setSuppressUndo(true);
    (void)model->edit(
        QStringLiteral("Trim clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].duration = 4; });
    model->setSuppressUndo(false);
    EXPECT_EQ(model->historyVersion(), version);
    EXPECT_FALSE(model->dirty());
    EXPECT_EQ(live.project(), model->project());
    EXPECT_EQ(session.notes.size(), notes + 1);
    // A suppressed edit can still change timing, so the usual delayed build has to follow.
    scheduler.advance(0.2);
    EXPECT_EQ(builder->builds.size(), builds0 + 1);
}

TEST(TimingSignature, CoversTimingOnly)
{
    Project p;
    Clip c = makeClip("A", 0, 5);
    p.tracks[2].clips = {c};
    const QString base = timingSignature(p);
    EXPECT_TRUE(base.startsWith(QStringLiteral("1920x1080@30|")));
    // The clip's values follow its upper-case id without separators: 0.0, 0.0, 5.0, 0.0, 1.0 and
    // true. They stay readable because a whole number ends in .0, and 5.0 is the duration given to
    // makeClip().
    EXPECT_TRUE(
        base.contains(c.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("0.00.05.00.01.0true;")))
        << base.toStdString();
    EXPECT_TRUE(
        base.contains(p.tracks[0].id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("video:")))
        << base.toStdString();

    // One edit and whether it must alter the signature; what is printed on failure to tell the
    // cases apart.
    struct Change {
        const char* what;
        std::function<void(Project&)> edit;
        bool changes;
    };
    // An unset keepPitch signs as true, so setting it to true changes nothing while false does.
    // Swapping two tracks counts even without clips on them, since each track writes its own id.
    const Change changes[] = {
        {"opacity", [](Project& p) { p.tracks[2].clips[0].transform.opacity.value = 0.5; }, false},
        {"effect", [](Project& p) { p.tracks[2].clips[0].effects.append(EffectInstance {}); }, false},
        {"volume", [](Project& p) { p.tracks[2].clips[0].volume.value = 0.3; }, false},
        {"track mute", [](Project& p) { p.tracks[2].muted = true; }, false},
        {"clip name", [](Project& p) { p.tracks[2].clips[0].name = "Z"; }, false},
        {"start", [](Project& p) { p.tracks[2].clips[0].start = 1; }, true},
        {"in point", [](Project& p) { p.tracks[2].clips[0].inPoint = 1; }, true},
        {"speed", [](Project& p) { p.tracks[2].clips[0].speed = 2; }, true},
        {"keep pitch", [](Project& p) { p.tracks[2].clips[0].keepPitch = false; }, true},
        {"explicit keep pitch", [](Project& p) { p.tracks[2].clips[0].keepPitch = true; }, false},
        {"curve",
            [](Project& p) {
                p.tracks[2].clips[0].speedCurve = QList<SpeedPoint> {{0, 1}, {1, 2}};
            },
            true},
        {"transition", [](Project& p) { p.tracks[2].clips[0].transitionIn = TransitionInstance {}; }, true},
        {"media", [](Project& p) { p.tracks[2].clips[0].mediaID = QUuid::createUuid(); }, true},
        {"fps", [](Project& p) { p.settings.fps = 25; }, true},
        {"track order", [](Project& p) { p.tracks.swapItemsAt(0, 1); }, true},
    };
    for (const auto& c : changes) {
        // Each case starts from a new copy of p, so a change that should be invisible cannot hide
        // behind an earlier visible one.
        Project q = p;
        c.edit(q);
        EXPECT_EQ(timingSignature(q) != base, c.changes) << c.what;
    }
}

// The text of tracks an edit left alone is reused from the previous signature on the thread: it
// must always be the text of the value signed, however the lists were changed or shared.
TEST(TimingSignature, AnEditedProjectSignsAsItsValue)
{
    // Two tracks with 50 clips each, so that most edits below leave one long list untouched and
    // its text can be reused.
    Project p;
    for (int i = 0; i < 50; ++i) {
        p.tracks[2].clips.append(makeClip("A", i, 1));
        p.tracks[3].clips.append(makeClip("S", i * 2, 2));
    }
    // Gives the expected text without any reuse: the stored text belongs to a thread, and a new
    // thread has none. The join makes it valid to fill text by reference.
    const auto fresh = [](const Project& q) {
        QString text;
        std::thread([&] { text = timingSignature(q); }).join(); // a thread that signed nothing yet
        return text;
    };
    // The edits build on each other. After the swap and the assignment, tracks 2 and 3 share one
    // list of 50 clips; resize(10) then shortens it on track 2 only, so text remembered for the
    // shared list must not be used for both.
    const std::function<void(Project&)> edits[] = {
        [](Project& q) { q.tracks[2].clips[7].start = 70; },
        [](Project& q) { q.tracks[3].clips.removeLast(); },
        [](Project& q) { q.tracks[3].clips.append(makeClip("T", 200, 1)); },
        [](Project& q) { q.tracks.swapItemsAt(2, 3); },
        [](Project& q) { q.tracks[2].clips = q.tracks[3].clips; }, // one list now on two tracks
        [](Project& q) { q.tracks[2].clips.resize(10); },
        [](Project& q) { q.settings.fps = 25; },
    };
    Project q = p;
    for (const auto& edit : edits) {
        timingSignature(q); // what the next signature may reuse
        edit(q);
        EXPECT_EQ(timingSignature(q), fresh(q));
    }
    // Editing a project in place while an older copy is still signed.
    Project r = p;
    EXPECT_EQ(timingSignature(r), fresh(p));
    // Until this write r shares its clip lists with p. The write separates them, so r must sign
    // with duration 9 while p keeps signing with 1.
    r.tracks[2].clips[0].duration = 9;
    EXPECT_EQ(timingSignature(r), fresh(r));
    EXPECT_NE(timingSignature(r), timingSignature(p));
}

TEST(TimingSignature, NumbersAreShortestRoundTripWithAFraction)
{
    // The limits of the plain form are covered from both sides: 0.0001 and 9999999999999998.0 are
    // written out, 1e-05 and 1e+16 use an exponent of at least two digits. Whole numbers get .0,
    // 0.1 + 0.2 needs all 17 digits to read back as the same double, and -0.0 keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {2.5, "2.5"},
        {5.0, "5.0"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {-3.25, "-3.25"},
        {123456.789, "123456.789"},
        {-1e-05, "-1e-05"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {-0.0, "-0.0"},
        {1.23e-05, "1.23e-05"},
        {9999999999999998.0, "9999999999999998.0"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(signatureNumber(v).toStdString(), text);
}

TEST_F(Pipeline, MediaGoingOfflineBackOnlineOrRelinkedRebuilds)
{
    MediaItem item;
    item.url = QUrl::fromLocalFile(QStringLiteral("/media/a.mov"));
    (void)model->edit(QStringLiteral("Import media"), wholeDocument(), [&](Project& p) {
        p.media = {item};
        p.tracks[2].clips[0].mediaID = item.id;
    });
    scheduler.advance(1.0);
    const std::size_t builds = builder->builds.size();
    // Kept to show at the end that none of the three rebuilds below was caused by a change of
    // timing.
    const QString signature = model->signature();

    // The clip shows this item, so the preview has to be built again although no clip moved.
    model->setOffline({item.id});
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds + 1);
    model->setOffline({item.id}); // no change: no build
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds + 1);
    model->setOffline({});
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds + 2);

    // Relinked to another file: the timing signature stays, the preview is built anew.
    (void)model->edit(QStringLiteral("Adjust"), wholeDocument(),
        [](Project& p) { p.media[0].url = QUrl::fromLocalFile(QStringLiteral("/other/a.mov")); });
    scheduler.advance(1.0);
    // The signature does not contain the file's location, so the model must look at the media as
    // well as at the signature when it decides whether to build.
    EXPECT_EQ(model->signature(), signature);
    ASSERT_EQ(builder->builds.size(), builds + 3);
    EXPECT_EQ(builder->builds.back().media[0].url.toLocalFile(), QStringLiteral("/other/a.mov"));

    // An item no clip shows changes nothing that is built.
    MediaItem unused;
    (void)model->edit(
        QStringLiteral("Import media"), wholeDocument(), [&](Project& p) { p.media.append(unused); });
    // Neither adding the item nor marking it offline builds anything, because no clip has its id
    // as mediaID.
    model->setOffline({unused.id});
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds + 3);
}

} // namespace

} // namespace tx::test
