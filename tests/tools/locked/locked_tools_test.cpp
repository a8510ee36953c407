/*
 * Drives speed, look, collage, automatic, caption, voice, mixer and media operations against a
 * project with chosen tracks locked, then compares the project, the undo steps and the status
 * line. The tests mostly walk tables of named cases: a fresh project is loaded, a copy of it or of
 * some tracks is kept, the case's lambda runs, and the copy is compared with the result. The
 * lambdas look up clips and tracks when they run, because the ids belong to the project just
 * loaded. Measured loudness lands in two stages, first on measurePool and then through the
 * scheduler, so a test drains them in that order before it looks.
 */
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/fx_effect_def.h"
#include "audio/loudness_normalizer.h"
#include "browser/effects_list.h"
#include "browser/media_bin.h"
#include "locked_tools.h"
#include "media/logo_overlay.h"
#include "media/media_drops.h"
#include "media/media_placing.h"
#include "media/relink.h"
#include "tools/auto/auto_tools.h"
#include "tools/auto/batch_operations.h"
#include "tools/collage/apply_collage.h"
#include "tools/collage/collage_layout.h"
#include "tools/collage/collage_style.h"
#include "tools/looks/look_commands.h"
#include "tools/looks/reframe_commands.h"
#include "tools/speed/retiming.h"
#include "tools/speed/speed_tools.h"
#include "tools/voice/duck_music.h"
#include "tools/voice/voice_preset.h"

#include <QFile>
#include <QHash>

namespace tx::test {

namespace {

TEST_F(LockedTools, EveryOperationOnALockedTrackIsRefusedAndChangesNothing)
{
    // Declared ahead of the table because the lambdas capture it by reference; it has to live
    // until the loop below has run them.
    const QList<SpeedPoint> ramp {SpeedPoint {0, 1}, SpeedPoint {1, 2}};
    // The second column locks the tracks that the operation would write to: Video 1 for commands
    // on clip "A", a caption track for the caption commands, and the five video tracks or all
    // seven for the operations with a wider reach. Commands that take no clip rely on start(),
    // which selects "A" and puts the playhead at 2, inside its 0..4.
    const LockedCase cases[] = {
        // Speed.
        {"speed", {lockedV1}, [&] { return setSpeed(*model, clipOn(lockedV1, 0), 2); }},
        {"ramp", {lockedV1}, [&] { return setRamp(*model, clipOn(lockedV1, 0), ramp); }},
        {"keep pitch", {lockedV1}, [&] { return setKeepPitch(*model, clipOn(lockedV1, 0), false); }},
        {"freeze frame", lockedVideo, [&] { return freezeFrame(*model); }},
        {"reverse", {lockedV1}, [&] { return reverseClip(*model, clipOn(lockedV1, 0)); }},
        {"smooth slow motion", {lockedV1},
            [&] { return smoothSlowMotion(*model, clipOn(lockedV1, 0), QStringLiteral("blend")); }},
        // Looks.
        {"retouch", {lockedV1}, [&] { return applyRetouch(*model, QStringLiteral("Natural"), false); }},
        {"retouch every clip", lockedVideo,
            [&] { return applyRetouch(*model, QStringLiteral("Natural"), true); }},
        {"remove retouch", {lockedV1}, [&] { return removeRetouch(*model, false); }},
        {"fill black bars", {lockedV1}, [&] { return fillBlackBars(*model, false); }},
        {"fill every clip", lockedVideo, [&] { return fillBlackBars(*model, true); }},
        {"remove fill", {lockedV1}, [&] { return removeBlurFill(*model, false); }},
        {"auto reframe", {lockedV1}, [&] { return autoReframe(*model, false); }},
        // Collage.
        {"collage", lockedVideo,
            [&] {
                // The same style object gives the corner value for resolving the layout and is
                // passed on to the collage, so the two agree.
                const CollageStyle style;
                return applyCollage(*model, model->clock(),
                    CollageLayouts::resolved(CollageLayouts::all().front().id, style.pipCornerValue()), style,
                    defaults);
            }},
        // Automatic tools and the batch operations.
        {"effect on all", lockedEvery, [&] { return applyEffectToAll(*model, look().id); }},
        {"transition lengths", lockedEvery, [&] { return setAllTransitionLengths(*model, 0.2); }},
        {"fade ends", lockedEvery, [&] { return fadeEnds(*model, 1); }},
        {"quick on all", lockedEvery, [&] { return quickOnAll(*model, QuickTransform::Key::fadeIn); }},
        {"audio effect on all", lockedEvery,
            [&] { return addAudioFXToAll(*model, AudioFXKind::compressor, {}); }},
        {"beat sync", lockedEvery, [&] { return beatSync(*model); }},
        {"scene detect", {lockedV1}, [&] { return sceneDetect(*model, clipOn(lockedV1, 0)); }},
        {"silence cut", {lockedV1}, [&] { return silenceCut(*model, clipOn(lockedV1, 0)); }},
        {"auto enhance", {lockedV1}, [&] { return autoEnhance(*model, clipOn(lockedV1, 0)); }},
        // Captions.
        {"auto captions", {lockedCaptions},
            [&] {
                // The sound comes from "A" on Video 1, which is open in this case; the locked
                // track is the one the captions would be written to. The refusal therefore has to
                // come from the destination, and before a job starts, as the loop checks with
                // running().
                return CaptionCommands::autoCaptions(*model, *jobs, {clipOn(lockedV1, 0)},
                    QStringLiteral("en-US"), Captions::style(QStringLiteral("clean")), Captions::Mode::lines);
            }},
        {"restyle captions", {lockedCaptions},
            [&] {
                return CaptionCommands::restyleCaptions(
                    *model, *jobs, Captions::style(QStringLiteral("clean")));
            }},
        {"remove word highlight", {lockedHighlight},
            [&] { return CaptionCommands::removeWordHighlights(*model); }},
        // The mixer's Separate Video Sound and Normalize All: passes over every clip, so the locks
        // count.
        {"separate video sound", lockedVideo, [&] { return model->detachAllAudio(); }},
        {"normalize all", lockedEvery,
            [&] {
                // The result is not returned here, so it is read from the status line. The pool is
                // drained before the counter is read, otherwise a measurement still queued could
                // be missed. The counter is not reset by start(), so zero also means that no
                // earlier case in this table measured anything.
                normalizeAll(*model, LoudnessTarget::broadcast);
                measurePool.waitForDone();
                EXPECT_EQ(measured.load(), 0);
                return said();
            }},
        // Voice.
        {"duck music", {lockedA1},
            [&] { return VoiceTools::duckMusic(*model, trackAt(lockedA1), Ducker::Settings {}); }},
        // Browser and media.
        {"effect from the browser", {lockedV1},
            [&] {
                // said() tells a refusal from silence by the status text: start() sets it to
                // "before", and a status still reading that counts as unchanged, not as refused.
                EffectsList::apply(*model, look());
                return said();
            }},
        {"drop on a locked track", {lockedV1},
            [&] {
                // The drop call returns true even though the edit is refused, so its return value
                // can't stand for the outcome. Pending work is run first, and then said() reads
                // what the drop left on the status line.
                EXPECT_TRUE(dropFiles(*model, dropOfTheMovie(), lockedV1, 20));
                scheduler.runPending();
                return said();
            }},
    };
    for (const LockedCase& c : cases) {
        // The expectations are shared by all rows, so the trace is what names the failing
        // operation in the test's output.
        SCOPED_TRACE(c.name);
        start(c.locked);
        // Copied after start(), so the locks are part of the copy and an operation that unlocked a
        // track would show up as a difference.
        const Project before = project();

        const EditResult r = c.run();
        // Work that an operation has queued must land before the comparison; a late change would
        // otherwise go unnoticed.
        scheduler.runPending();

        // An unchanged project is not enough: the result itself must be a refusal. The checks
        // after it make sure that nothing was edited and then put back as an undo step, and that
        // no caption job is left running.
        EXPECT_TRUE(r.refusedEdit());
        EXPECT_EQ(project(), before);
        EXPECT_EQ(steps(), 0u);
        EXPECT_FALSE(jobs->running());
    }
}

TEST_F(LockedTools, TheSameOperationsChangeTheTrackOnceItIsOpen)
{
    // The refusals above come from the lock: the operations that finish at once do their change,
    // one undo step, with nothing locked.
    const QList<SpeedPoint> ramp {SpeedPoint {0, 1}, SpeedPoint {1, 2}};
    // Each operation here has something to change in the fixture's project. The movie is 1920 by
    // 800, a ratio of 2.4, so it leaves bars to fill in a 16:9 frame, and a caption and a
    // highlight are there to restyle and remove.
    const LockedCase cases[] = {
        {"speed", {}, [&] { return setSpeed(*model, clipOn(lockedV1, 0), 2); }},
        {"ramp", {}, [&] { return setRamp(*model, clipOn(lockedV1, 0), ramp); }},
        {"keep pitch", {}, [&] { return setKeepPitch(*model, clipOn(lockedV1, 0), false); }},
        {"retouch", {}, [&] { return applyRetouch(*model, QStringLiteral("Natural"), false); }},
        {"fill black bars", {}, [&] { return fillBlackBars(*model, false); }},
        {"effect on all", {}, [&] { return applyEffectToAll(*model, look().id); }},
        {"fade ends", {}, [&] { return fadeEnds(*model, 1); }},
        {"restyle captions", {},
            [&] {
                // A different style from the one in the refused table.
                return CaptionCommands::restyleCaptions(
                    *model, *jobs, Captions::style(QStringLiteral("bold")));
            }},
        {"remove word highlight", {}, [&] { return CaptionCommands::removeWordHighlights(*model); }},
        {"collage", {},
            [&] {
                const CollageStyle style;
                return applyCollage(*model, model->clock(),
                    CollageLayouts::resolved(CollageLayouts::all().front().id, style.pipCornerValue()), style,
                    defaults);
            }},
        {"effect from the browser", {},
            [&] {
                // With nothing locked said() takes its first branch: one undo step or more counts
                // as done, whatever the status line reads.
                EffectsList::apply(*model, look());
                return said();
            }},
    };
    for (const LockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.locked);
        const Project before = project();
        // The scheduler is not run in this loop, so the change has to be in the project by the
        // time the operation returns. That is why operations that finish later, such as the
        // loudness pass, have no row here.
        EXPECT_TRUE(c.run().changed);
        expectOneUndoStepBackTo(before);
    }
}

TEST_F(LockedTools, WhatALockDoesNotStopLeavesTheLockedTracksAsTheyWere)
{
    // A new track of its own, the media list, the master level and a clip's or track's own sound
    // settings are not stopped by a lock (like a value typed in the inspector); none of them changes
    // a locked track it is not about.
    struct Case {
        const char* name;
        std::function<void()> run;
        QList<int> untouched; // locked tracks the operation must leave as they were
    };
    // The last column leaves out a track that the operation is meant to change. The sound effect
    // goes on Audio 1, so Video 1 is compared; the voice goes on the selected clip "A" on Video 1,
    // so Audio 1 is compared. The logo, the placed media and the relink must leave all seven as
    // they were.
    const Case cases[] = {
        {"logo", [&] { addLogoToTimeline(*model, project().media[0], LogoCorner::topRight, true); },
            lockedEvery},
        {"place media at the end", [&] { append(*model, project().media[0]); }, lockedEvery},
        {"relink",
            [&] {
                // Relinking needs a file that exists, so an empty one is created in the test's own
                // folder. The reply must be queued before relink() runs, since the fake dialog
                // hands it out as the user's choice.
                const QString found = dir->path() + QStringLiteral("/found.mov");
                QFile file(found);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                dialogs.openReplies.push_back(QUrl::fromLocalFile(found));
                // The hooks are taken as a copy, changed in one field and set back, so the audio
                // hooks from SetUp stay in place.
                EditorHooks h = model->hooks();
                h.dialogs = &dialogs;
                model->setHooks(h);
                relink(*model, nullptr, project().media[0].id);
                EXPECT_EQ(project().media[0].url, QUrl::fromLocalFile(found));
            },
            lockedEvery},
        {"sound effect on a track",
            [&] { addAudioFX(*model, AudioFXKind::compressor, {}, trackAt(lockedA1)); }, {lockedV1}},
        {"voice on a clip", [&] { VoiceTools::applyVoice(*model, VoicePreset::all().front()); }, {lockedA1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(lockedEvery);
        // Keyed by id and not by index, because the logo and the placed media may add a track and
        // shift the ones after it.
        QHash<QUuid, Track> locked;
        for (int i : c.untouched)
            locked.insert(project().tracks[i].id, project().tracks[i]);
        c.run();
        scheduler.runPending();
        // Shows that the operation did take effect; without it a case that did nothing would pass
        // the comparison below.
        EXPECT_EQ(steps(), 1u);
        for (const Track& t : project().tracks)
            if (locked.contains(t.id)) {
                // A track that the operation added has no entry in the hash and is passed over.
                EXPECT_EQ(t, locked.value(t.id)) << t.name.toStdString();
            }
    }
}

TEST_F(LockedTools, ATitleWithEveryVideoTrackLockedGoesOnANewTrackOfItsOwn)
{
    start(lockedEvery);
    const Project before = project();
    EXPECT_TRUE(addTitleAt(*model, QStringLiteral("Lower third"), QStringLiteral("Hi"), false).changed);
    // Seven tracks become eight. Together with the count of one unmatched track at the end, this
    // means the seven earlier ids are all still there.
    ASSERT_EQ(project().tracks.size(), before.tracks.size() + 1);
    int added = 0;
    for (const Track& t : project().tracks) {
        // Matched by id, since the new track may take any place in the list.
        const auto was = std::find_if(
            before.tracks.begin(), before.tracks.end(), [&t](const Track& b) { return b.id == t.id; });
        if (was == before.tracks.end()) {
            ++added;
            EXPECT_FALSE(t.locked);
            // Stops the test before clips[0] is read if the new track is empty.
            ASSERT_EQ(t.clips.size(), 1);
            EXPECT_EQ(t.clips[0].title->text, QStringLiteral("Hi"));
        } else {
            EXPECT_EQ(t, *was) << t.name.toStdString();
        }
    }
    EXPECT_EQ(added, 1);
}

TEST_F(LockedTools, TheMixersTrackControlsChangeOnlyTheirOwnTrack)
{
    // A strip's fader, pan, mute and solo and its inserts' menu are a track's own levels and chain:
    // its lock does not stop them (the calls are those of the strips and the inserts menu). Each is
    // one undo step that changes only what it sets on that track; every other locked track, and the
    // track's clips, stay as they were.
    const AudioFX first = makeAudioFX(AudioFXKind::eq), second = makeAudioFX(AudioFXKind::compressor);
    // A stand-alone catalogue entry, enough for the insert case: the code set here is what the
    // added insert is recognised by.
    FXSpec catalogued;
    catalogued.code = QStringLiteral("tEst");
    catalogued.name = QStringLiteral("Catalogued");
    struct Case {
        const char* name;
        std::function<void(const QUuid& track)> run;
        std::function<void(Track&)> expected; // what the operation does to the track
    };
    // Each row pairs the call with the same change written by hand. The second lambda gets a copy
    // of the track as it was before, so a toggle such as mute is worked out from the old value and
    // not from the result.
    const Case cases[] = {
        {"fader",
            [&](const QUuid& id) {
                (void)model->updateTrack(
                    id, [](Track& t) { t.volume = 0.5; }, QStringLiteral("Adjust volume"));
            },
            [](Track& t) { t.volume = 0.5; }},
        {"pan",
            [&](const QUuid& id) {
                (void)model->updateTrack(
                    id, [](Track& t) { t.pan = -0.4; }, QStringLiteral("Adjust pan"));
            },
            [](Track& t) { t.pan = -0.4; }},
        {"mute",
            [&](const QUuid& id) {
                (void)model->updateTrack(
                    id, [](Track& t) { t.muted = !t.muted; }, QStringLiteral("Change track"));
            },
            [](Track& t) { t.muted = !t.muted; }},
        {"solo",
            [&](const QUuid& id) {
                (void)model->updateTrack(
                    id, [](Track& t) { t.solo = !t.solo; }, QStringLiteral("Change track"));
            },
            [](Track& t) { t.solo = !t.solo; }},
        {"bypass an insert",
            [&](const QUuid& id) {
                // Inserts are addressed by their own id within the track. first and second are
                // made once, outside the loop, so their ids stay valid for the copies loaded in
                // each case.
                changeAudioFX(*model, id, first.id, [](AudioFX& f) { f.enabled = !f.enabled; });
            },
            [&](Track& t) { (*t.audioFX)[0].enabled = !first.enabled; }},
        {"move an insert down", [&](const QUuid& id) { moveAudioFX(*model, id, first.id, 1); },
            [&](Track& t) {
                // Moving the first insert by 1 turns first, second into second, first.
                t.audioFX = QList<AudioFX> {second, first};
            }},
        {"remove an insert", [&](const QUuid& id) { removeAudioFX(*model, id, second.id); },
            [&](Track& t) { t.audioFX = QList<AudioFX> {first}; }},
        {"add a catalogue insert", [&](const QUuid& id) { addHarmonvaleFX(*model, catalogued, {}, id); },
            [&](Track& t) {
                // Two inserts were loaded, so three are expected. The new one is copied from the
                // result, as its own details are not known beforehand; the track comparison then
                // shows that it was appended and that the other two are untouched, and the code
                // shows which entry it came from.
                ASSERT_EQ(project().tracks[lockedA1].audioFX->size(), 3);
                t.audioFX->append(project().tracks[lockedA1].audioFX->back());
                EXPECT_EQ(t.audioFX->back().harmonvale, catalogued.code);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses base() directly and not start(), because the inserts have to be on the track before
        // the project is loaded and the copy is taken.
        Project p = base(lockedEvery);
        p.tracks[lockedA1].audioFX = QList<AudioFX> {first, second};
        load(p);
        const Project before = project();

        c.run(trackAt(lockedA1));

        EXPECT_EQ(steps(), 1u);
        ASSERT_EQ(project().tracks.size(), before.tracks.size());
        for (int i = 0; i < before.tracks.size(); ++i) {
            // A copy, so that the expected change is made to it and before stays as loaded.
            Track want = before.tracks[i];
            if (i == lockedA1)
                c.expected(want);
            EXPECT_EQ(project().tracks[i], want) << want.name.toStdString();
        }
        // Compared with the loaded clips directly, so this holds whatever the case's own
        // expectation does to the track.
        EXPECT_EQ(project().tracks[lockedA1].clips, before.tracks[lockedA1].clips);
    }
}

TEST_F(LockedTools, NormalizeAllPassesOverLockedTracks)
{
    // Only Audio 1 locked: the clips with sound elsewhere are measured and set, each its own undo
    // step; the music on Audio 1 is not measured and keeps its gain.
    start({lockedA1});
    const Track music = project().tracks[lockedA1];
    normalizeAll(*model, LoudnessTarget::broadcast);
    // The pool finishes the measuring and the scheduler then applies the results; with either call
    // missing, or the two swapped, the gains below might not be set yet.
    measurePool.waitForDone();
    scheduler.runPending();
    EXPECT_EQ(measured.load(), 3); // "A", "B" and "P"
    EXPECT_EQ(steps(), 3u);
    EXPECT_EQ(project().tracks[lockedA1], music);
    for (int track : {lockedV1, lockedV2})
        for (const Clip& c : project().tracks[track].clips)
            EXPECT_EQ(c.gainDB, 5.0) << c.name.toStdString(); // held by the peak of -6 dB

    // A track locked while its clips are measured keeps them: the results that land for it are
    // refused and say so.
    start({});
    normalizeAll(*model, LoudnessTarget::broadcast);
    // The lock goes on after the measurements were requested but before the scheduler applies a
    // result, which is the gap this half is about.
    ASSERT_TRUE(model->setTrackFlag(trackAt(lockedV1), EditorModel::TrackFlag::locked, true).changed);
    // Taken after the lock is set, so the lock flag itself is not seen as a difference.
    const Track lockedNow = project().tracks[lockedV1];
    // Counting from here leaves out whatever the lock change added to the history.
    const std::size_t stepsBefore = steps();
    measurePool.waitForDone();
    scheduler.runPending();
    EXPECT_EQ(project().tracks[lockedV1], lockedNow);
    EXPECT_EQ(steps(), stepsBefore + 2); // "P" on Video 2 and "S" on Audio 1
    // The peak of -6 dB raised by 5 ends at -1 dB, the same limit as in the first half; the music
    // is open this time and gets its gain.
    EXPECT_EQ(project().tracks[lockedA1].clips[0].gainDB, 5.0);
}

} // namespace

} // namespace tx::test
