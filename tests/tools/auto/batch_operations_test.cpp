/*
 * Runs the operations that change many clips at once, and the one that adds a title, on a loaded
 * project. The tests follow one path: build tracks by hand, load them, call the operation on the
 * model, then read back clips, status text and undo steps. Much of the weight lies on what must
 * stay untouched: locked tracks, titles, muted or soundless clips, and the whole project when a
 * preset is unknown or no track can take the title. Track 2 holds pictures and tracks 3 and 4
 * sound.
 */
#include "tools/auto/batch_operations.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"
#include "editor/title_template.h"
#include "presets/library.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace tx {
namespace {

using test::makeClip;

class BatchOperations : public test::EditOps { };

TEST_F(BatchOperations, AnEffectGoesOnPictureClipsOfUnlockedVideoTracksOnly)
{
    const Preset& preset = Library::presets().front();
    Project p;
    Clip title = makeClip("T", 0, 2);
    title.kind = Clip::ClipKind::title;
    // Of these clips only A qualifies: the title is not a picture clip, L is on a locked track and
    // S is on a sound track.
    p.tracks[2].clips = {makeClip("A", 0, 5), title};
    p.tracks[1].locked = true;
    p.tracks[1].clips = {makeClip("L", 0, 5)};
    p.tracks[3].clips = {makeClip("S", 0, 5)};
    load(p);
    (void)applyEffectToAll(*model, preset.id);
    EXPECT_EQ(model->status(), QStringLiteral("Added ") + preset.name + QStringLiteral(" to 1 clip."));
    const qsizetype layers = preset.instances().size();
    EXPECT_EQ(clips(2)[0].effects.size(), layers);
    EXPECT_TRUE(clips(2)[1].effects.isEmpty());
    EXPECT_TRUE(clips(1)[0].effects.isEmpty());
    EXPECT_TRUE(clips(3)[0].effects.isEmpty());
    EXPECT_EQ(steps(), 1u);
    (void)applyEffectToAll(*model, preset.id);
    // Applying the preset again stacks a second set of layers rather than replacing the first.
    EXPECT_EQ(clips(2)[0].effects.size(), 2 * layers);

    const Project before = project();
    // A marker text: if the unknown preset wrote any status, the marker would be gone.
    model->setStatus(QStringLiteral("unchanged"));
    (void)applyEffectToAll(*model, QStringLiteral("no.such.preset"));
    EXPECT_EQ(project(), before);
    EXPECT_EQ(model->status(), QStringLiteral("unchanged"));
}

TEST_F(BatchOperations, TransitionLengthsAreHeldToHalfTheirClip)
{
    Project p;
    Clip shortClip = makeClip("A", 0, 3);
    shortClip.transitionIn = TransitionInstance {QStringLiteral("t"), QStringLiteral("dissolve"), 0.5, {}};
    Clip longClip = makeClip("B", 3, 8);
    longClip.transitionIn = TransitionInstance {QStringLiteral("t"), QStringLiteral("dissolve"), 0.5, {}};
    p.tracks[2].clips = {shortClip, longClip, makeClip("C", 11, 2)};
    load(p);
    (void)setAllTransitionLengths(*model, 2);
    // The 2 s asked for exceeds half of the 3 s clip, so 1.5 is stored; half of the 8 s clip is 4,
    // so 2 fits. The clip without a transition gets none.
    EXPECT_DOUBLE_EQ(clips(2)[0].transitionIn->duration, 1.5);
    EXPECT_DOUBLE_EQ(clips(2)[1].transitionIn->duration, 2);
    EXPECT_FALSE(clips(2)[2].transitionIn);
}

TEST_F(BatchOperations, FadesGoOnTheClipsAtEitherEnd)
{
    Project p;
    // On this track open meets the start and close runs to 9.995, while mid, from 1.5 to 6.5,
    // touches neither end and must get no fade.
    p.tracks[2].clips = {makeClip("open", 0, 1.5), makeClip("mid", 1.5, 5), makeClip("close", 6.5, 3.495)};
    p.tracks[3].clips = {makeClip("near", 0.5, 9.48), makeClip("whole", 0, 0)};
    p.tracks[4].clips = {makeClip("spans", 0.005, 9.99)};
    load(p);
    (void)fadeEnds(*model, 1);
    // Half of the 1.5 s clip, less than the second asked for.
    EXPECT_EQ(clips(2)[0].fadeIn, 0.75);
    EXPECT_FALSE(clips(2)[1].fadeIn);
    EXPECT_FALSE(clips(2)[1].fadeOut);
    EXPECT_EQ(clips(2)[2].fadeOut, 1.0); // ends 0.005 s before the end
    // Plays in the sound's first and last second, however near its ends lie to the sound's.
    EXPECT_EQ(clips(3)[0].fadeIn, 1.0);
    EXPECT_EQ(clips(3)[0].fadeOut, 1.0);
    EXPECT_EQ(clips(4)[0].fadeIn, 1.0);
    EXPECT_EQ(clips(4)[0].fadeOut, 1.0);
    // The opening clip is too short for a whole second.
    EXPECT_EQ(model->status(), QStringLiteral("Faded in from black and out to black (0.75\u20131.0 s)."));
}

// The status names the fades as stored, not the length asked for.
TEST_F(BatchOperations, TheFadeStatusNamesTheFadesStored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two limits show in the rows: half the clip (10 s asked on 5 s gives 2.5) and 10 s overall (a
    // huge request on 30 s gives 10, though half would be 15). With lengths 2 and 20 and 3 s
    // asked, the first clip stores 1 and the last 3, so the status gives a range.
    const struct {
        const char* what;
        double asked;
        QList<double> lengths; // clips one after another on one track
        const char* named;
        // nullopt means that no fade is stored at all, which is not the same as a stored 0.
        std::optional<double> firstIn;
    } cases[] = {
        {"held by a short clip", 10, {5}, "2.5", 2.5},
        {"a twentieth of a second", 0.05, {5}, "0.05", 0.05},
        {"asked past the reach", 1e9, {30}, "10.0", 10.0},
        {"not a number: the default", nan, {30}, "1.0", 1.0},
        {"two lengths", 3, {2, 20}, "1.0\u20133.0", 1.0},
        {"none: removed", 0, {5}, "0.0", std::nullopt},
        {"under a hundredth: none", 0.004, {5}, "0.0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        double at = 0;
        for (const double length : c.lengths) {
            Clip clip = makeClip("c", at, length);
            // An older fade, there to be replaced or removed; without it the rows that end with no
            // fade would pass even if nothing were done.
            clip.fadeIn = 0.5;
            p.tracks[2].clips.append(clip);
            at += length;
        }
        load(p);
        (void)fadeEnds(*model, c.asked);
        EXPECT_EQ(clips(2)[0].fadeIn, c.firstIn);
        EXPECT_EQ(model->status(),
            QStringLiteral("Faded in from black and out to black (%1 s).").arg(QString::fromUtf8(c.named)));
    }
}

TEST_F(BatchOperations, ATitleAtTheEndOfAShortTimelineStartsAtZero)
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 1)};
    load(p);
    // The playhead must neither place the title, which goes to the end, nor be moved by adding it.
    model->seek(0.4, true);
    (void)addTitleAt(*model, QStringLiteral("no such template"), QStringLiteral("THE END"), true);
    bool found = false;
    for (const Track& t : project().tracks)
        for (const Clip& c : t.clips)
            if (c.kind == Clip::ClipKind::title) {
                found = true;
                // A title longer than the 1 s timeline would start before 0 when aligned to its
                // end, so the start is held at 0. The unknown template name does not prevent the
                // title.
                EXPECT_EQ(c.start, 0);
                EXPECT_EQ(c.title->text, QStringLiteral("THE END"));
            }
    EXPECT_TRUE(found);
    EXPECT_NEAR(model->playhead(), 0.4, 1e-9);

    Project audioOnly;
    // Only a sound track is left, so there is nowhere to put a title and the project must stay as
    // it was.
    audioOnly.tracks = {audioOnly.tracks[3]};
    load(audioOnly);
    (void)addTitleAt(*model, QStringLiteral("Big Title"), QStringLiteral("X"), false);
    EXPECT_EQ(project(), audioOnly);
}

TEST_F(BatchOperations, AnAudioEffectGoesOnEveryUnmutedClipWithSoundOnUnlockedTracks)
{
    Project p;
    const MediaItem sound = media(20), silent = media(20, false);
    p.media = {sound, silent};
    Clip picture = makeClip("picture", 0, 4, sound.id);
    // Of the same kind as the effect added below, so replacing instead of appending would show.
    AudioFX existing = makeAudioFX(AudioFXKind::compressor);
    picture.audioFX = QList<AudioFX> {existing};
    Clip muted = makeClip("muted", 4, 4, sound.id);
    muted.muted = true;
    Clip title = makeClip("title", 8, 2, sound.id);
    title.kind = Clip::ClipKind::title;
    // After picture, these clips fail one condition each: muted, a title, media without sound, no
    // media at all.
    p.tracks[2].clips
        = {picture, muted, title, makeClip("silent", 10, 2, silent.id), makeClip("none", 12, 2)};
    p.tracks[3].clips = {makeClip("voice", 0, 4, sound.id)};
    p.tracks[4].locked = true;
    p.tracks[4].clips = {makeClip("locked", 0, 4, sound.id)};
    load(p);

    (void)addAudioFXToAll(*model, AudioFXKind::compressor,
        {{QStringLiteral("threshold"), -30}, {QStringLiteral("nonsense"), 1}});
    EXPECT_EQ(model->status(),
        QStringLiteral("Added ") + name(AudioFXKind::compressor) + QStringLiteral(" to 2 clips with sound."));
    EXPECT_EQ(steps(), 1u);
    const QList<AudioFX> chain = *clips(2)[0].audioFX;
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0], existing); // nothing is replaced
    EXPECT_EQ(chain[1].kind, AudioFXKind::compressor);
    EXPECT_EQ(chain[1].params.value(QStringLiteral("threshold")), -30);
    // A parameter name the effect does not know is dropped, not stored.
    EXPECT_FALSE(chain[1].params.contains(QStringLiteral("nonsense")));
    EXPECT_EQ(clips(3)[0].audioFX->size(), 1);
    // A shared id would make the effects of two clips indistinguishable, so one made effect must
    // not be copied to them all.
    EXPECT_NE(clips(3)[0].audioFX->first().id, chain[1].id); // made anew for each clip
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(clips(2)[i].audioFX) << i;
    EXPECT_FALSE(clips(4)[0].audioFX);

    // With nothing to change the status still counts, in the plural.
    Project empty;
    load(empty);
    // Counts calls of the maker, which must run per matching clip and so not at all here.
    int made = 0;
    (void)addAudioFXToAll(*model, QStringLiteral("Echo"), [&made] {
        ++made;
        return AudioFX {};
    });
    EXPECT_EQ(made, 0);
    // The earlier step is gone from the count because loading a project starts it afresh.
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(model->status(), QStringLiteral("Added Echo to 0 clips with sound."));
}

} // namespace
} // namespace tx
