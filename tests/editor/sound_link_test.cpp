/*
 * Exercises how the editor moves a video clip's sound onto an audio track, how the two clips stay
 * linked, and how that link is found and removed; a last group covers placing a crossfade on a
 * cut. The tests load a hand-built project, call the model, then compare the status text, the
 * project and the number of undo steps. Bulk separation is also checked against a plain reference
 * routine in this code, which handles one clip at a time. New identifiers differ from run to run,
 * so both results are renumbered before they are compared.
 */
#include "support/editor_fixture.h"

namespace tx::test {

namespace {

class Sound : public EditOps {
protected:
    // A video clip with sound, 0..5 on "Video 1", and its media item.
    static Project withPicture(double start = 0, double duration = 5)
    {
        // In a new Project tracks 0 to 2 are video and 3 and 4 are audio, "Audio 1" and "Audio 2".
        // The tests address tracks by these indexes.
        Project p;
        p.media = {media(60)};
        Clip c = makeClip("Shot", start, duration, p.media[0].id);
        p.tracks[2].clips = {c};
        return p;
    }
    // Reads the loaded project, so a project with a clip on track 2 must be loaded first.
    // Separation keeps the picture's id, so this still finds the clip afterwards.
    QUuid picture() const { return project().tracks[2].clips[0].id; }
};

// One message answers several causes: no sound in the media, missing media, a clip on an audio
// track, a link without a partner, and an unknown id.
const QString refusal = QStringLiteral("Select a video clip that has sound.");

TEST_F(Sound, DetachMovesTheSoundOntoALinkedClip)
{
    Project p = withPicture(1, 4);
    // Qt lists share their data when copied, and a held reference does not detach them. So all
    // writes through c come before load(p); later it is only read, as the expected value.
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

    (void)model->detachAudio(c.id);
    EXPECT_EQ(model->status(),
        QStringLiteral("The sound is now on Audio 1, linked to the picture. Right-click \u203A Unlink to "
                       "move them separately."));
    ASSERT_EQ(clips(3).size(), 1);
    const Clip& sound = clips(3)[0];
    const Clip& pic = clips(2)[0];
    // The sound is a clip in its own right with its own id. Only linkID ties it to the picture.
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
    // With the sound playing from its own clip, the picture must be muted or it would be heard
    // twice. Its audio effects go too, since the sound clip now carries them.
    EXPECT_TRUE(pic.muted);
    EXPECT_FALSE(pic.audioFX);
    // The link has no direction: asking from either clip finds the other.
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
    // The same clip is placed on an audio track and its video track emptied, which is why the loop
    // below looks for the id on track 3 when track 2 is empty.
    onAudio.tracks[3].clips = onAudio.tracks[2].clips;
    onAudio.tracks[2].clips.clear();
    Project orphan = p; // linked, but its partner is gone
    orphan.tracks[2].clips[0].linkID = QUuid::createUuid();
    const Project cases[] = {noSound, noMedia, onAudio, orphan};
    for (const Project& c : cases) {
        load(c);
        const QUuid id = c.tracks[2].clips.isEmpty() ? c.tracks[3].clips[0].id : c.tracks[2].clips[0].id;
        // Cleared for each case, so that the refusal left by the case before cannot pass for this
        // one's.
        model->setStatus({});
        (void)model->detachAudio(id);
        EXPECT_EQ(model->status(), refusal);
        EXPECT_EQ(project(), c);
    }
    load(p);
    (void)model->detachAudio(QUuid::createUuid());
    EXPECT_EQ(model->status(), refusal);

    (void)model->detachAudio(picture());
    // The detach just made is a real step. Dropping it from the history lets the count of 0 below
    // speak for the second attempt alone.
    model->clearHistory();
    const Project separated = project();
    (void)model->detachAudio(picture());
    // A link counts as already separated only while its partner exists; the orphan case above,
    // with a link id but no second clip, gets the general refusal instead.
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
    // The picture runs from 0 to 5 and overlaps of up to a millisecond are tolerated. A clip at
    // 4.9995 covers only 0.0005 s of it, so "Audio 1" still counts as free; one at 4.99 covers
    // 0.01 s and sends the sound to "Audio 2".
    const Case cases[] = {
        {"free", [](Project&) {}, "Audio 1", 5},
        {"touching under a millisecond", [](Project& p) { p.tracks[3].clips = {makeClip("x", 4.9995, 3)}; },
            "Audio 1", 5},
        {"overlapping", [](Project& p) { p.tracks[3].clips = {makeClip("x", 4.99, 3)}; }, "Audio 2", 5},
        {"all locked", [](Project& p) { p.tracks[3].locked = p.tracks[4].locked = true; }, "Audio 3", 6},
        {"numbered names",
            [](Project& p) {
                // A new track takes the highest trailing number among the audio tracks plus one,
                // whatever word stands before it: 2 and 7 give "Audio 8". Locked tracks count for
                // the number though they cannot take the sound.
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
        (void)model->detachAudio(picture());
        ASSERT_EQ(project().tracks.size(), c.tracks) << c.name;
        for (const Track& t : project().tracks)
            if (t.name == QString::fromUtf8(c.target)) {
                EXPECT_EQ(t.kind, TrackKind::audio);
                EXPECT_TRUE(std::any_of(t.clips.cbegin(), t.clips.cend(), [](const Clip& x) {
                    return x.name == "Shot (sound)";
                })) << c.name;
            }
        // A track made for the sound goes to the end of the list, so the indexes of the existing
        // tracks do not shift.
        EXPECT_EQ(project().tracks.last().kind, TrackKind::audio);
    }
}

TEST_F(Sound, ClipsWithSoundInPicture)
{
    Project p;
    // The three items are one with sound, one without, and a still that is marked as having sound.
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
    // The order is part of the result: tracks from index 0 up, then clips as listed, so "second"
    // on track 0 precedes "good" on track 2. Separation in bulk places sounds in this order, which
    // decides the track each one gets.
    EXPECT_EQ(EditorModel::clipsWithSoundInPicture(p), (QList<QUuid> {second.id, good.id}));
}

TEST_F(Sound, SeparateAllSharesOneNewTrackInOneStep)
{
    Project p;
    p.media = {media(30)};
    // With both audio tracks locked, no existing track can receive a sound.
    p.tracks[3].locked = true;
    p.tracks[4].locked = true;
    // "a" runs 0 to 2, "b" 2 to 4 and "c" 1 to 3, so "c" overlaps both of the others while "a" and
    // "b" only touch.
    p.tracks[2].clips = {makeClip("a", 0, 2, p.media[0].id), makeClip("b", 2, 2, p.media[0].id)};
    p.tracks[1].clips = {makeClip("c", 1, 2, p.media[0].id)};
    load(p);
    int separated = 0;
    EXPECT_TRUE(model->separateAllVideoSound(&separated).changed);
    EXPECT_EQ(separated, 3);
    // "c" (track 1) goes first onto a new track; "a" overlaps it and makes a second one, which
    // "b", touching "a", shares.
    ASSERT_EQ(project().tracks.size(), 7);
    // The locked "Audio 1" and "Audio 2" still hold their numbers, so numbering goes on at 3.
    EXPECT_EQ(project().tracks[5].name, QStringLiteral("Audio 3"));
    EXPECT_EQ(project().tracks[5].clips.size(), 1);
    EXPECT_EQ(project().tracks[6].name, QStringLiteral("Audio 4"));
    EXPECT_EQ(project().tracks[6].clips.size(), 2);
    // Three clips and two new tracks still make a single undo step.
    expectOneUndoStepBackTo(p);
}

TEST_F(Sound, DetachAllAndOlderProjectsReport)
{
    int noted = 0;
    hooks.noteDetachAllAudio = [&] { ++noted; };
    // The model is built anew once the hook is set, so that it starts out with it.
    model.reset();
    make();

    load(Project {});
    (void)model->detachAllAudio();
    EXPECT_EQ(model->status(), QStringLiteral("No video clips with sound to separate."));
    // The hook is told of the request even when there was nothing to separate.
    EXPECT_EQ(noted, 1);
    EXPECT_EQ(steps(), 0u);

    load(withPicture());
    (void)model->detachAllAudio();
    EXPECT_EQ(model->status(), QStringLiteral("Separated the sound of 1 clip."));
    EXPECT_EQ(noted, 2);

    // Two clips on different video tracks bring out the plural wording, here and in the report for
    // older projects below.
    Project two = withPicture();
    two.tracks[1].clips = {makeClip("b", 8, 1, two.media[0].id)};
    load(two);
    (void)model->detachAllAudio();
    EXPECT_EQ(model->status(), QStringLiteral("Separated the sound of 2 clips."));

    load(withPicture());
    (void)model->separateOlderVideoSound();
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Moved the sound of 1 video clip onto its own audio track (linked). Undo puts it back."));
    // Loading starts a new history, so the steps of the earlier separations are not counted here.
    EXPECT_EQ(steps(), 1u);
    load(two);
    (void)model->separateOlderVideoSound();
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Moved the sound of 2 video clips onto their own audio tracks (linked). Undo puts it back."));
    // A marker text: if it survives the next call, that call reported nothing.
    model->setStatus("kept");
    (void)model->separateOlderVideoSound(); // nothing left: silent, no step
    EXPECT_EQ(model->status(), QStringLiteral("kept"));
    EXPECT_EQ(steps(), 1u);
}

TEST_F(Sound, UnlinkSeparatesEveryClipOfTheLink)
{
    Project p = linkedPair(0, 4);
    // A third clip with the same linkID but its own id, so the link spans three tracks and
    // unlinking must clear more than one partner.
    Clip third = p.tracks[3].clips[0];
    third.id = QUuid::createUuid();
    third.start = 10;
    p.tracks[4].clips = {third};
    load(p);
    (void)model->unlink(QUuid::createUuid());
    (void)model->unlink(p.tracks[1].clips.isEmpty() ? QUuid::createUuid() : p.tracks[1].clips[0].id);
    EXPECT_EQ(steps(), 0u);

    (void)model->unlink(p.tracks[2].clips[0].id);
    EXPECT_EQ(model->status(), QStringLiteral("Unlinked: picture and sound now move separately."));
    for (const int t : {2, 3, 4})
        EXPECT_FALSE(clips(t)[0].linkID) << t;
    // Unlinking does not give the picture its sound back. It stays muted, as the sound clip still
    // plays it.
    EXPECT_TRUE(clips(2)[0].muted);
    EXPECT_FALSE(model->partner(p.tracks[2].clips[0].id));
    // The undo leaves the clips linked again, which is why the test unlinks a second time before
    // moving.
    expectOneUndoStepBackTo(p);

    // Unlinked clips move on their own.
    (void)model->unlink(p.tracks[2].clips[0].id);
    // Without snapping the picture goes to exactly 7, and the sound staying at 0 shows that it was
    // not carried along.
    model->setSnapping(false);
    (void)model->move(p.tracks[2].clips[0].id, 7);
    EXPECT_DOUBLE_EQ(clips(3)[0].start, 0);
}

TEST_F(Sound, PartnerSearchesLockedTracksInOrder)
{
    Project p = linkedPair(0, 4, true);
    // A second clip with the same link on track 4. From the picture, the match on the lower track
    // index wins, even though that track is locked.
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
    // A clip without a link has no partner.
    EXPECT_FALSE(model->partner(q.tracks[2].clips[0].id));
}

TEST_F(Sound, CrossfadePutsTheCatalogueDissolveOnTheCut)
{
    const QString added
        = QStringLiteral("Crossfade added. Drag its edge in the timeline or set its length in the panel.");
    QList<TransitionPresetRef> catalogue;
    // The hook captures the list by reference, so each case below can assign a new catalogue
    // without building the model again.
    hooks.transitionPresets = [&] { return catalogue; };
    model.reset();
    make();

    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 4), makeClip("B", 4, 4)};
    // The cut lies on track 2 at 4 s, where "A" ends and "B" begins, and names both clips by id.
    const Cut cut {2, 4, p.tracks[2].clips[0].id, p.tracks[2].clips[1].id, false};
    load(p);
    model->setStatus("before");
    (void)model->crossfade(cut); // empty catalogue
    EXPECT_EQ(project(), p);
    EXPECT_EQ(model->status(), QStringLiteral("before"));

    struct Case {
        QList<TransitionPresetRef> catalogue;
        const char* chosen;
    };
    // In the first case the dissolve wins although it is listed second and written in mixed case.
    // In the second there is no dissolve, and the first entry is taken instead.
    const Case cases[] = {
        {{{"t.push", "Push", "Motion", "push", {}},
             {"t.x", "Cross DISSOLVE", "Basic", "dissolve", {{"softness", 0.5}}}},
            "t.x"},
        {{{"t.push", "Push", "Motion", "push", {}}, {"t.wipe", "Wipe", "Basic", "wipe", {}}}, "t.push"},
    };
    for (const Case& c : cases) {
        catalogue = c.catalogue;
        load(p);
        (void)model->crossfade(cut);
        // The transition belongs to the clip that comes in after the cut, as its transitionIn; the
        // clip before the cut stays untouched.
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
    (void)model->crossfade(cut);
    EXPECT_EQ(project(), locked);
    EXPECT_NE(model->status(), added);
}

// Separation one clip at a time as the model first did it: each clip found by walking the project,
// each audio track walked clip by clip, the receiving track sorted after every sound clip. The
// model's faster separation must give the same project.
std::optional<QString> separateByWalking(Project& project, const QUuid& clipID)
{
    // Two clips overlap only when they share more than a millisecond, measured from both ends. A
    // clip starting at 4.9995 against a picture ending at 5 fails the first test, since 4.9995 is
    // not below 4.999.
    const auto overlaps
        = [](const Clip& a, const Clip& b) { return a.start < b.end() - 0.001 && a.end() > b.start + 0.001; };
    int source = -1, index = -1;
    for (int t = 0; t < project.tracks.size() && source < 0; ++t)
        for (int c = 0; c < project.tracks[t].clips.size(); ++c)
            if (project.tracks[t].clips[c].id == clipID) {
                source = t;
                index = c;
                break;
            }
    if (source < 0 || project.tracks[source].kind != TrackKind::video)
        return std::nullopt;
    // A copy, not a reference: appending a track below may move the list's storage, and the
    // settings are still read after that.
    const Clip picture = project.tracks[source].clips[index];
    const std::optional<MediaItem> media = project.mediaItem(picture.mediaID);
    // Mute, titles and stills are not checked here. The caller passes only ids from
    // clipsWithSoundInPicture, which has already left those out.
    if (picture.linkID || !media || !media->hasAudio)
        return std::nullopt;
    int target = -1;
    for (int t = 0; t < project.tracks.size() && target < 0; ++t) {
        const Track& track = project.tracks[t];
        if (track.kind == TrackKind::audio && !track.locked
            && std::none_of(track.clips.cbegin(), track.clips.cend(),
                [&](const Clip& c) { return overlaps(c, picture); }))
            target = t;
    }
    if (target < 0) {
        // A last word that is not a number converts to 0, so "Room tone" adds nothing. If no audio
        // track has a number, the new one is "Audio 1".
        int highest = 0;
        for (const Track& t : project.tracks)
            if (t.kind == TrackKind::audio)
                highest = std::max(highest, t.name.split(u' ').last().toInt());
        project.tracks.append(Track());
        target = int(project.tracks.size()) - 1;
        project.tracks[target].kind = TrackKind::audio;
        project.tracks[target].name = QStringLiteral("Audio %1").arg(highest + 1);
    }
    // Starting from a new Clip and copying field by field keeps picture settings such as effects
    // and flipX out of the sound.
    Clip sound;
    sound.mediaID = picture.mediaID;
    sound.name = picture.name + QStringLiteral(" (sound)");
    sound.start = picture.start;
    sound.inPoint = picture.inPoint;
    sound.duration = picture.duration;
    sound.volume = picture.volume;
    sound.audioFX = picture.audioFX;
    sound.gainDB = picture.gainDB;
    sound.pan = picture.pan;
    sound.fadeIn = picture.fadeIn;
    sound.fadeOut = picture.fadeOut;
    sound.transitionIn = picture.transitionIn;
    sound.speed = picture.speed;
    sound.speedCurve = picture.speedCurve;
    sound.keepPitch = picture.keepPitch;
    sound.reversedFrom = picture.reversedFrom;
    sound.linkID = QUuid::createUuid();
    QList<Clip>& clips = project.tracks[target].clips;
    clips.append(sound);
    // The sort is stable so that clips with equal starts keep the order in which they arrived; the
    // comparison with the model depends on the order of clips.
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    // The index still holds: the source is a video track and the target an audio track, so the
    // sort above never touched this list.
    Clip& now = project.tracks[source].clips[index];
    now.muted = true;
    now.linkID = sound.linkID;
    now.audioFX.reset();
    return project.tracks[target].name;
}

// New track, clip and link identifiers numbered in the order they first appear, so that two
// separations of one project compare equal.
Project numberedSound(Project p, const QSet<QUuid>& known)
{
    // Maps each new id to its number. Ids in known are left as they are, so a separation that
    // changed an existing id would still show up as a difference.
    QHash<QUuid, QUuid> renamed;
    // The number is the count of ids seen so far plus one, padded to the twelve digits of the last
    // group: the first new id ends in 000000000001. An id met again gets the number it already
    // has.
    auto rename = [&](const QUuid& id) {
        if (!renamed.contains(id))
            renamed.insert(id,
                QUuid(QStringLiteral("00000000-0000-4000-8000-%1")
                          .arg(renamed.size() + 1, 12, 10, QChar(u'0'))));
        return renamed.value(id);
    };
    for (Track& t : p.tracks) {
        if (!known.contains(t.id))
            t.id = rename(t.id);
        for (Clip& c : t.clips) {
            if (!known.contains(c.id))
                c.id = rename(c.id);
            // Picture and sound share a link id, so both receive the same number and a wrong
            // pairing still shows after renumbering.
            if (c.linkID && !known.contains(*c.linkID))
                c.linkID = rename(*c.linkID);
        }
    }
    return p;
}

TEST_F(Sound, SeparatingManyClipsGivesWhatSeparatingOneAtATimeGave)
{
    Project p;
    p.media = {media(60), media(60, false), media(60, true, true)};
    const QUuid silent = p.media[1].id, still = p.media[2].id;
    // Without a media argument the id is null, and the clip uses the item that has sound.
    auto at = [&](const char* name, double start, double duration, QUuid media = {}) {
        return makeClip(name, start, duration, media.isNull() ? p.media[0].id : media);
    };
    // Video tracks: overlapping clips, clips out of time order, speed and curves, fades and
    // effects, a muted clip, a title, a still, a silent clip, a 1 ms and a 2 ms clip.
    Clip fast = at("fast", 0, 3);
    fast.speed = 2;
    fast.speedCurve = QList<SpeedPoint> {{0, 1}, {1, 3}};
    fast.keepPitch = false;
    fast.fadeIn = 0.5;
    fast.audioFX = QList<AudioFX> {AudioFX {}};
    Clip late = at("late", 20, 4);
    Clip early = at("early", 2, 5);
    Clip muted = at("muted", 8, 2);
    muted.muted = true;
    Clip title = at("title", 9, 2);
    title.kind = Clip::ClipKind::title;
    p.tracks[0].clips = {fast, late, early, muted, title, at("still", 30, 2, still)};
    // "tick" lasts 1 ms, from 6.9995 to 7.0005, so only a clip that reaches beyond both its ends
    // counts as overlapping; "bed2", ending at 7, does not block it. "blip", 12 to 12.002, is
    // blocked by "bed3", which starts at 12.0005, before 12.001.
    p.tracks[1].clips = {at("under", 1, 6), at("tick", 6.9995, 0.001), at("blip", 12, 0.002),
        at("silent", 14, 3, silent), at("touch", 7, 3)};
    // An already separated pair.
    Clip pic = at("pair", 40, 4);
    Clip snd = pic;
    // snd was copied before the picture is muted, so the sound stays audible; it needs its own id,
    // and the next line gives both the same link.
    snd.id = QUuid::createUuid();
    pic.linkID = snd.linkID = QUuid::createUuid();
    pic.muted = true;
    p.tracks[2].clips = {pic, at("wide", 3, 30), at("last", 50, 1)};
    // Audio tracks: a busy one with overlapping clips, one whose clip ends before it starts
    // (walked clip by clip), a locked empty one, and an empty one.
    p.tracks[3].clips
        = {snd, at("bed", 0, 5, silent), at("bed2", 4, 3, silent), at("bed3", 12.0005, 1, silent)};
    // Starts at 25 and ends at 23. By the overlap rule it blocks only pictures that begin before
    // 22.999 and end after 25.001: "wide", 3 to 33, is blocked, while "late", 20 to 24, is not.
    Clip backwards = at("backwards", 25, -2, silent);
    p.tracks[4].clips = {backwards};
    p.tracks.append(Track());
    p.tracks.last().kind = TrackKind::audio;
    p.tracks.last().name = QStringLiteral("Audio 5");
    // Locked, it can take no sound even while empty, but its number counts, so the first track
    // made is "Audio 6".
    p.tracks.last().locked = true;
    p.tracks.append(Track());
    p.tracks.last().kind = TrackKind::audio;
    p.tracks.last().name = QStringLiteral("Room tone");

    // Gathered before either separation runs, so whatever is not in this set was made by one of
    // them.
    QSet<QUuid> known;
    for (const Track& t : p.tracks) {
        known.insert(t.id);
        for (const Clip& c : t.clips) {
            known.insert(c.id);
            if (c.linkID)
                known.insert(*c.linkID);
        }
    }
    Project walked = p;
    int walkedCount = 0;
    for (const QUuid& id : EditorModel::clipsWithSoundInPicture(p))
        if (separateByWalking(walked, id))
            ++walkedCount;
    // Guards the test data: nine clips qualify (three on track 0, four on track 1, two on track
    // 2). Should clips drop out of the setup, the comparison must not pass on a trivial project.
    ASSERT_GT(walkedCount, 8);
    ASSERT_GT(walked.tracks.size(), p.tracks.size()); // some had to make a track

    load(p);
    int separated = 0;
    EXPECT_TRUE(model->separateAllVideoSound(&separated).changed);
    EXPECT_EQ(separated, walkedCount);
    EXPECT_EQ(numberedSound(project(), known), numberedSound(walked, known));

    // One clip at a time through the model's static separation, too.
    Project single = p, walkedSingle = p;
    // Both sides advance together on their own copies, so the chosen track name is compared after
    // each clip and a first difference shows at the clip that caused it.
    for (const QUuid& id : EditorModel::clipsWithSoundInPicture(p))
        EXPECT_EQ(EditorModel::separateSound(single, id), separateByWalking(walkedSingle, id));
    EXPECT_EQ(numberedSound(single, known), numberedSound(walkedSingle, known));
}

} // namespace

} // namespace tx::test
