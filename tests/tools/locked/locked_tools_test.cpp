#include "audio/audio_fx_operations.h"
#include "audio/loudness_normalizer.h"
#include "browser/effects_list.h"
#include "browser/media_bin.h"
#include "editor/dialog_fakes.h"
#include "media/logo_overlay.h"
#include "media/media_drops.h"
#include "media/media_placing.h"
#include "media/relink.h"
#include "platform/sys/defaults.h"
#include "presets/library.h"
#include "support/editor_fixture.h"
#include "tools/auto/auto_tools.h"
#include "tools/auto/batch_operations.h"
#include "tools/captions/caption_clips.h"
#include "tools/captions/caption_jobs.h"
#include "tools/captions/fake_recognizer.h"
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
#include <functional>

namespace tx::test {

namespace {

// Tracks of the project below: the captions' two tracks on top, then the default five.
constexpr int lockedHighlight = 0;
constexpr int lockedCaptions = 1;
constexpr int lockedV2 = 3;
constexpr int lockedV1 = 4;
constexpr int lockedA1 = 5;
const QList<int> lockedVideo {0, 1, 2, 3, 4};
const QList<int> lockedEvery {0, 1, 2, 3, 4, 5, 6};

// The operations of the tools, the browser, the media layer and the sound edits against a project
// whose track they are about is locked: each is refused (or, where it returns nothing, says the
// refusal on the status line), and the project and the undo history stay as they were.
class LockedTools : public EditOps {
protected:
    void SetUp() override
    {
        EditOps::SetUp();
        CaptionJobs::Services s;
        s.recognizer = &recognizer;
        s.defaults = &defaults;
        s.clock = &clock;
        s.temporaryRoot = dir->path();
        jobs = std::make_unique<CaptionJobs>(s);
    }
    void TearDown() override { jobs.reset(); }

    // A wide movie with sound: "A" 0..4 and "B" 4..8 on Video 1, its sound "S" 0..8 on Audio 1 (the
    // music), "P" on Video 2; a caption and its highlight on the captions' tracks; `locked` locked.
    Project base(const QList<int>& locked)
    {
        Project p;
        MediaItem movie = media(30);
        movie.size = SizeD {1920, 800};
        p.media = {movie};
        Track highlight;
        highlight.name = Captions::highlightTrackName;
        Track captions;
        captions.name = Captions::trackName;
        Clip line = makeClip(QStringLiteral("Hello"), 0, 2);
        line.kind = Clip::ClipKind::title;
        line.title = TitleSettings {};
        line.title->text = QStringLiteral("Hello");
        captions.clips = {line};
        highlight.clips = {makeClip(QStringLiteral("word"), 0, 1)};
        p.tracks.insert(0, captions);
        p.tracks.insert(0, highlight);
        Clip a = makeClip(QStringLiteral("A"), 0, 4, movie.id);
        a.transitionIn = TransitionInstance {QStringLiteral("t"), QStringLiteral("dissolve"), 0.5, {}};
        p.tracks[lockedV1].clips = {a, makeClip(QStringLiteral("B"), 4, 4, movie.id)};
        p.tracks[lockedV2].clips = {makeClip(QStringLiteral("P"), 10, 4, movie.id)};
        p.tracks[lockedA1].clips = {makeClip(QStringLiteral("S"), 0, 8, movie.id)};
        for (int i : locked)
            p.tracks[i].locked = true;
        return p;
    }

    void start(const QList<int>& locked)
    {
        load(base(locked));
        model->setPlayhead(2);
        model->setSelection(Selection::clip(clipOn(lockedV1, 0)));
        model->setStatus(QStringLiteral("before"));
    }

    QUuid clipOn(int track, int index) const { return project().tracks[track].clips[index].id; }
    QUuid trackAt(int track) const { return project().tracks[track].id; }

    // A void operation's outcome, read from the status line: refused when it says the lock's text
    // there, else done when it made an undo step.
    EditResult said() const
    {
        if (steps() > 0)
            return EditResult::done();
        return model->status() == u"before" ? EditResult::unchanged() : EditResult::refused(model->status());
    }

    static const Preset& look()
    {
        for (const Preset& p : Library::presets())
            if (!p.ref().layers.isEmpty())
                return p;
        return Library::presets().front();
    }

    QList<DroppedItem> dropOfTheMovie() const { return {DroppedItem {project().media[0].url.toEncoded()}}; }

    Defaults defaults;
    FakeDialogs dialogs;
    FakeRecognizer recognizer;
    std::unique_ptr<CaptionJobs> jobs;
};

struct LockedCase {
    const char* name;
    QList<int> locked;
    std::function<EditResult()> run;
};

TEST_F(LockedTools, EveryOperationOnALockedTrackIsRefusedAndChangesNothing)
{
    const QList<SpeedPoint> ramp {SpeedPoint {0, 1}, SpeedPoint {1, 2}};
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
                const CollageStyle style;
                return applyCollage(*model,
                    CollageLayouts::resolved(CollageLayouts::all().front().id, style.pipCornerValue()), style,
                    defaults);
            }},
        // Automatic tools and the batch operations.
        {"effect on all", lockedEvery, [&] { return applyEffectToAll(*model, look().id); }},
        {"transition lengths", lockedEvery, [&] { return setAllTransitionLengths(*model, 0.2); }},
        {"title at start", lockedVideo,
            [&] { return addTitleAt(*model, QStringLiteral("Lower third"), QStringLiteral("Hi"), false); }},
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
        // Voice.
        {"duck music", {lockedA1},
            [&] { return VoiceTools::duckMusic(*model, trackAt(lockedA1), Ducker::Settings {}); }},
        // Browser and media.
        {"effect from the browser", {lockedV1},
            [&] {
                EffectsList::apply(*model, look());
                return said();
            }},
        {"drop on a locked track", {lockedV1},
            [&] {
                EXPECT_TRUE(dropFiles(*model, dropOfTheMovie(), lockedV1, 20));
                scheduler.runPending();
                return said();
            }},
    };
    for (const LockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.locked);
        const Project before = project();

        const EditResult r = c.run();
        scheduler.runPending();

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
                return CaptionCommands::restyleCaptions(
                    *model, *jobs, Captions::style(QStringLiteral("bold")));
            }},
        {"remove word highlight", {}, [&] { return CaptionCommands::removeWordHighlights(*model); }},
        {"collage", {},
            [&] {
                const CollageStyle style;
                return applyCollage(*model,
                    CollageLayouts::resolved(CollageLayouts::all().front().id, style.pipCornerValue()), style,
                    defaults);
            }},
        {"effect from the browser", {},
            [&] {
                EffectsList::apply(*model, look());
                return said();
            }},
    };
    for (const LockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.locked);
        const Project before = project();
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
    const Case cases[] = {
        {"logo", [&] { addLogoToTimeline(*model, project().media[0], LogoCorner::topRight, true); },
            lockedEvery},
        {"place media at the end", [&] { append(*model, project().media[0]); }, lockedEvery},
        {"relink",
            [&] {
                const QString found = dir->path() + QStringLiteral("/found.mov");
                QFile file(found);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                dialogs.openReplies.push_back(QUrl::fromLocalFile(found));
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
        QHash<QUuid, Track> locked;
        for (int i : c.untouched)
            locked.insert(project().tracks[i].id, project().tracks[i]);
        c.run();
        scheduler.runPending();
        EXPECT_EQ(steps(), 1u);
        for (const Track& t : project().tracks)
            if (locked.contains(t.id)) {
                EXPECT_EQ(t, locked.value(t.id)) << t.name.toStdString();
            }
    }
}

} // namespace

} // namespace tx::test
