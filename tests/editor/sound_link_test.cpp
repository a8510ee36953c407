#include "support/editor_fixture.h"

using namespace tx;
using namespace tx::test;

namespace {

class Sound : public EditOps {
protected:
    // A video clip with sound, 0..5 on "Video 1", and its media item.
    static Project withPicture(double start = 0, double duration = 5)
    {
        Project p;
        p.media = {media(60)};
        Clip c = makeClip("Shot", start, duration, p.media[0].id);
        p.tracks[2].clips = {c};
        return p;
    }
    QUuid picture() const { return project().tracks[2].clips[0].id; }
};

const QString refusal = QStringLiteral("Select a video clip that has sound.");

} // namespace

TEST_F(Sound, DetachMovesTheSoundOntoALinkedClip)
{
    Project p = withPicture(1, 4);
    Clip& c = p.tracks[2].clips[0];
    c.inPoint = 3;
    c.fadeIn = 0.5;
    c.fadeOut = 1;
    c.gainDB = -6;
    c.pan = 0.25;
    c.volume.keys = {Keyframed::Key {1, 0.5, false}};
    c.audioFX = QList<AudioFX> {AudioFX {}};
    c.transitionIn = TransitionInstance {};
    c.speed = 2;
    c.speedCurve = QList<SpeedPoint> {{0, 1}, {1, 2}};
    c.keepPitch = false;
    c.effects = {EffectInstance {}};
    c.flipX = true;
    load(p);

    model->detachAudio(c.id);
    EXPECT_EQ(model->status(),
        QStringLiteral("The sound is now on Audio 1, linked to the picture. Right-click \u203A Unlink to "
                       "move them separately."));
    ASSERT_EQ(clips(3).size(), 1);
    const Clip& sound = clips(3)[0];
    const Clip& pic = clips(2)[0];
    EXPECT_NE(sound.id, c.id);
    EXPECT_EQ(sound.name, QStringLiteral("Shot (sound)"));
    EXPECT_EQ(sound.mediaID, c.mediaID);
    EXPECT_EQ(sound.start, c.start);
    EXPECT_EQ(sound.inPoint, c.inPoint);
    EXPECT_EQ(sound.duration, c.duration);
    EXPECT_EQ(sound.volume, c.volume);
    EXPECT_EQ(sound.audioFX, c.audioFX);
    EXPECT_EQ(sound.gainDB, c.gainDB);
    EXPECT_EQ(sound.pan, c.pan);
    EXPECT_EQ(sound.fadeIn, c.fadeIn);
    EXPECT_EQ(sound.fadeOut, c.fadeOut);
    EXPECT_EQ(sound.transitionIn, c.transitionIn);
    EXPECT_EQ(sound.speed, c.speed);
    EXPECT_EQ(sound.speedCurve, c.speedCurve);
    EXPECT_EQ(sound.keepPitch, c.keepPitch);
    EXPECT_TRUE(sound.effects.isEmpty()); // picture settings stay with the picture
    EXPECT_FALSE(sound.flipX);
    ASSERT_TRUE(sound.linkID);
    EXPECT_EQ(pic.linkID, sound.linkID);
    EXPECT_TRUE(pic.muted);
    EXPECT_FALSE(pic.audioFX);
    EXPECT_EQ(model->partner(c.id)->id, sound.id);
    EXPECT_EQ(model->partner(sound.id)->id, c.id);
    expectOneUndoStepBackTo(p);
}

TEST_F(Sound, DetachRefusals)
{
    Project p = withPicture();
    Project noSound = p;
    noSound.media[0].hasAudio = false;
    Project noMedia = p;
    noMedia.media.clear();
    Project onAudio = p;
    onAudio.tracks[3].clips = onAudio.tracks[2].clips;
    onAudio.tracks[2].clips.clear();
    Project orphan = p; // linked, but its partner is gone
    orphan.tracks[2].clips[0].linkID = QUuid::createUuid();
    const Project cases[] = {noSound, noMedia, onAudio, orphan};
    for (const Project& c : cases) {
        load(c);
        const QUuid id = c.tracks[2].clips.isEmpty() ? c.tracks[3].clips[0].id : c.tracks[2].clips[0].id;
        model->setStatus({});
        model->detachAudio(id);
        EXPECT_EQ(model->status(), refusal);
        EXPECT_EQ(project(), c);
    }
    load(p);
    model->detachAudio(QUuid::createUuid());
    EXPECT_EQ(model->status(), refusal);

    model->detachAudio(picture());
    model->clearHistory();
    const Project separated = project();
    model->detachAudio(picture());
    EXPECT_EQ(model->status(), QStringLiteral("This clip's sound is already on its own track."));
    EXPECT_EQ(project(), separated);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(Sound, TargetTrackIsTheFirstFreeUnlockedAudioTrack)
{
    struct Case {
        const char* name;
        std::function<void(Project&)> setUp;
        const char* target; // name of the track that receives the sound
        qsizetype tracks; // tracks afterwards
    };
    const Case cases[] = {
        {"free", [](Project&) {}, "Audio 1", 5},
        {"touching under a millisecond", [](Project& p) { p.tracks[3].clips = {makeClip("x", 4.9995, 3)}; },
            "Audio 1", 5},
        {"overlapping", [](Project& p) { p.tracks[3].clips = {makeClip("x", 4.99, 3)}; }, "Audio 2", 5},
        {"all locked", [](Project& p) { p.tracks[3].locked = p.tracks[4].locked = true; }, "Audio 3", 6},
        {"numbered names",
            [](Project& p) {
                p.tracks[3].name = "Dialogue 2";
                p.tracks[4].name = "Music 7";
                p.tracks[3].locked = p.tracks[4].locked = true;
                p.tracks[0].name = "Video 40"; // other kinds never count
            },
            "Audio 8", 6},
    };
    for (const Case& c : cases) {
        Project p = withPicture();
        c.setUp(p);
        load(p);
        model->detachAudio(picture());
        ASSERT_EQ(project().tracks.size(), c.tracks) << c.name;
        for (const Track& t : project().tracks)
            if (t.name == QString::fromUtf8(c.target)) {
                EXPECT_EQ(t.kind, TrackKind::audio);
                EXPECT_TRUE(std::any_of(t.clips.cbegin(), t.clips.cend(), [](const Clip& x) {
                    return x.name == "Shot (sound)";
                })) << c.name;
            }
        EXPECT_EQ(project().tracks.last().kind, TrackKind::audio);
    }
}

TEST_F(Sound, ClipsWithSoundInPicture)
{
    Project p;
    p.media = {media(10), media(10, false), media(10, true, true)};
    const QUuid withSound = p.media[0].id;
    Clip good = makeClip("good", 0, 1, withSound);
    Clip muted = makeClip("muted", 1, 1, withSound);
    muted.muted = true;
    Clip linked = makeClip("linked", 2, 1, withSound);
    linked.linkID = QUuid::createUuid();
    Clip title = makeClip("title", 3, 1, withSound);
    title.kind = Clip::ClipKind::title;
    Clip silent = makeClip("silent", 4, 1, p.media[1].id);
    Clip still = makeClip("still", 5, 1, p.media[2].id); // claims sound, but a still never has it
    Clip missing = makeClip("missing", 6, 1, QUuid::createUuid());
    Clip second = makeClip("second", 0, 1, withSound);
    p.tracks[2].clips = {good, muted, linked, title, silent, still, missing};
    p.tracks[0].clips = {second};
    p.tracks[3].clips = {makeClip("on audio", 0, 1, withSound)};
    EXPECT_EQ(EditorModel::clipsWithSoundInPicture(p), (QList<QUuid> {second.id, good.id}));
}

TEST_F(Sound, SeparateAllSharesOneNewTrackInOneStep)
{
    Project p;
    p.media = {media(30)};
    p.tracks[3].locked = true;
    p.tracks[4].locked = true;
    p.tracks[2].clips = {makeClip("a", 0, 2, p.media[0].id), makeClip("b", 2, 2, p.media[0].id)};
    p.tracks[1].clips = {makeClip("c", 1, 2, p.media[0].id)};
    load(p);
    EXPECT_EQ(model->separateAllVideoSound(), 3);
    // "c" (track 1) goes first onto a new track; "a" overlaps it and makes a second one, which
    // "b", touching "a", shares.
    ASSERT_EQ(project().tracks.size(), 7);
    EXPECT_EQ(project().tracks[5].name, QStringLiteral("Audio 3"));
    EXPECT_EQ(project().tracks[5].clips.size(), 1);
    EXPECT_EQ(project().tracks[6].name, QStringLiteral("Audio 4"));
    EXPECT_EQ(project().tracks[6].clips.size(), 2);
    expectOneUndoStepBackTo(p);
}

TEST_F(Sound, DetachAllAndOlderProjectsReport)
{
    int noted = 0;
    hooks.noteDetachAllAudio = [&] { ++noted; };
    model.reset();
    make();

    load(Project {});
    model->detachAllAudio();
    EXPECT_EQ(model->status(), QStringLiteral("No video clips with sound to separate."));
    EXPECT_EQ(noted, 1);
    EXPECT_EQ(steps(), 0u);

    load(withPicture());
    model->detachAllAudio();
    EXPECT_EQ(model->status(), QStringLiteral("Separated the sound of 1 clip."));
    EXPECT_EQ(noted, 2);

    Project two = withPicture();
    two.tracks[1].clips = {makeClip("b", 8, 1, two.media[0].id)};
    load(two);
    model->detachAllAudio();
    EXPECT_EQ(model->status(), QStringLiteral("Separated the sound of 2 clips."));

    load(withPicture());
    model->separateOlderVideoSound();
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Moved the sound of 1 video clip onto its own audio track (linked). Undo puts it back."));
    EXPECT_EQ(steps(), 1u);
    load(two);
    model->separateOlderVideoSound();
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Moved the sound of 2 video clips onto their own audio tracks (linked). Undo puts it back."));
    model->setStatus("kept");
    model->separateOlderVideoSound(); // nothing left: silent, no step
    EXPECT_EQ(model->status(), QStringLiteral("kept"));
    EXPECT_EQ(steps(), 1u);
}

TEST_F(Sound, UnlinkSeparatesEveryClipOfTheLink)
{
    Project p = linkedPair(0, 4);
    Clip third = p.tracks[3].clips[0];
    third.id = QUuid::createUuid();
    third.start = 10;
    p.tracks[4].clips = {third};
    load(p);
    model->unlink(QUuid::createUuid());
    model->unlink(p.tracks[1].clips.isEmpty() ? QUuid::createUuid() : p.tracks[1].clips[0].id);
    EXPECT_EQ(steps(), 0u);

    model->unlink(p.tracks[2].clips[0].id);
    EXPECT_EQ(model->status(), QStringLiteral("Unlinked: picture and sound now move separately."));
    for (const int t : {2, 3, 4})
        EXPECT_FALSE(clips(t)[0].linkID) << t;
    EXPECT_TRUE(clips(2)[0].muted);
    EXPECT_FALSE(model->partner(p.tracks[2].clips[0].id));
    expectOneUndoStepBackTo(p);

    // Unlinked clips move on their own.
    model->unlink(p.tracks[2].clips[0].id);
    model->setSnapping(false);
    model->move(p.tracks[2].clips[0].id, 7);
    EXPECT_DOUBLE_EQ(clips(3)[0].start, 0);
}

TEST_F(Sound, PartnerSearchesLockedTracksInOrder)
{
    Project p = linkedPair(0, 4, true);
    Clip later = p.tracks[3].clips[0];
    later.id = QUuid::createUuid();
    p.tracks[4].clips = {later};
    load(p);
    EXPECT_EQ(model->partner(p.tracks[2].clips[0].id)->id, p.tracks[3].clips[0].id);
    EXPECT_EQ(model->partner(p.tracks[3].clips[0].id)->id, p.tracks[2].clips[0].id);
    EXPECT_FALSE(model->partner(QUuid::createUuid()));
    Project q;
    q.tracks[2].clips = {makeClip("plain", 0, 1)};
    load(q);
    EXPECT_FALSE(model->partner(q.tracks[2].clips[0].id));
}

TEST_F(Sound, CrossfadePutsTheCatalogueDissolveOnTheCut)
{
    const QString added
        = QStringLiteral("Crossfade added. Drag its edge in the timeline or set its length in the panel.");
    QList<TransitionPresetRef> catalogue;
    hooks.transitionPresets = [&] { return catalogue; };
    model.reset();
    make();

    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4), makeClip("B", 4, 4)};
    const Cut cut {2, 4, p.tracks[2].clips[0].id, p.tracks[2].clips[1].id, false};
    load(p);
    model->setStatus("before");
    model->crossfade(cut); // empty catalogue
    EXPECT_EQ(project(), p);
    EXPECT_EQ(model->status(), QStringLiteral("before"));

    struct Case {
        QList<TransitionPresetRef> catalogue;
        const char* chosen;
    };
    const Case cases[] = {
        {{{"t.push", "Push", "Motion", "push", {}},
             {"t.x", "Cross DISSOLVE", "Basic", "dissolve", {{"softness", 0.5}}}},
            "t.x"},
        {{{"t.push", "Push", "Motion", "push", {}}, {"t.wipe", "Wipe", "Basic", "wipe", {}}}, "t.push"},
    };
    for (const Case& c : cases) {
        catalogue = c.catalogue;
        load(p);
        model->crossfade(cut);
        ASSERT_TRUE(clips(2)[1].transitionIn);
        EXPECT_EQ(clips(2)[1].transitionIn->presetID, QString::fromUtf8(c.chosen));
        EXPECT_FALSE(clips(2)[0].transitionIn);
        EXPECT_EQ(model->status(), added);
        expectOneUndoStepBackTo(p);
    }

    // A cut on a locked track is refused, and not reported as added.
    Project locked = p;
    locked.tracks[2].locked = true;
    load(locked);
    model->crossfade(cut);
    EXPECT_EQ(project(), locked);
    EXPECT_NE(model->status(), added);
}
