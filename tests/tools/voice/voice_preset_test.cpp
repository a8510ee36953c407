/*
 * Checks the table of voice presets, how a preset is recognised at the end of an effect list, and
 * how the editor applies and removes one. Recognition ties these together: applying first takes
 * off a preset found at the end and then appends the new effects, and removing only takes it off.
 * Effects in front of the preset therefore survive, and a preset whose values were changed is
 * treated like the user's own effects. The VoiceChanger tests load a project, select a clip and
 * then compare effects, status text, alerts and undo steps.
 */
#include "tools/voice/voice_preset.h"

#include "audio/audio_fx_values.h"

#include "editor/dialog_fakes.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeClip;

// An unknown id throws, so a misspelt one fails the test instead of comparing with the wrong
// preset.
const VoicePreset& preset(const QString& id)
{
    for (const VoicePreset& p : VoicePreset::all())
        if (p.id == id)
            return p;
    throw std::runtime_error("no preset");
}

TEST(VoicePresets, TheTableInOrderWithItsStacks)
{
    // The three lists run in parallel: robot is seventh in each and has 5 effects. The tests
    // further down rely on these sizes when they count effects.
    QStringList ids, names;
    QList<int> sizes;
    for (const VoicePreset& p : VoicePreset::all()) {
        ids << p.id;
        names << p.name;
        sizes << int(p.stack.size());
    }
    EXPECT_EQ(ids,
        (QStringList {"chipmunk", "helium", "deep", "monster", "telephone", "radio", "robot", "alien", "cave",
            "megaphone", "ghost"}));
    EXPECT_EQ(names,
        (QStringList {"Chipmunk", "Helium", "Deep Voice", "Monster", "Telephone", "Radio", "Robot", "Alien",
            "Cave Echo", "Megaphone", "Ghost"}));
    EXPECT_EQ(sizes, (QList<int> {2, 2, 3, 5, 2, 3, 5, 4, 3, 3, 4}));
    EXPECT_EQ(preset("cave").icon, QStringLiteral("mountain.2"));
    EXPECT_EQ(preset("robot").blurb, QStringLiteral("Metallic, buzzing machine voice."));

    // Every parameter of the kind is filled; values are stored as given, also out of range.
    const QList<AudioFX> mega = preset("megaphone").effects();
    // Stops the test here if the size is wrong, since the lines below index into the list.
    ASSERT_EQ(mega.size(), 3);
    EXPECT_EQ(mega[0].kind, AudioFXKind::eq);
    EXPECT_EQ(mega[0].params.value("hp"), 500.0);
    EXPECT_EQ(mega[0].params.value("lp"), 4.0);
    EXPECT_EQ(mega[0].params.value("g0"), 0.0);
    EXPECT_EQ(mega[2].params.value("gain"), 3.0);
    const QList<AudioFX> robot = preset("robot").effects();
    EXPECT_EQ(robot[1].params.value("time"), 15.0);
    EXPECT_EQ(robot[1].params.value("tone"), 7000.0);
    EXPECT_EQ(preset("alien").effects()[0].params.value("fine"), 30.0);
    // Fresh ids on every call.
    EXPECT_NE(preset("robot").effects()[0].id, robot[0].id);
}

TEST(VoicePresets, RecognitionComparesKindsAndValuesNotIdsOrSwitches)
{
    QList<AudioFX> list = preset("radio").effects();
    EXPECT_EQ(VoicePreset::trailingPresetCount(list), 3);
    // The count is taken from the end, so an effect in front does not matter. It does shift the
    // indexes: list[2] is now the second effect of the preset.
    list.prepend(makeAudioFX(AudioFXKind::hum));
    EXPECT_EQ(VoicePreset::trailingPresetCount(list), 3);
    list[2].enabled = false;
    EXPECT_EQ(VoicePreset::trailingPresetCount(list), 3);
    list[2].params["ratio"] = 9;
    // One different value gives 0, not 2: a preset is recognised whole or not at all.
    EXPECT_EQ(VoicePreset::trailingPresetCount(list), 0);
    EXPECT_EQ(VoicePreset::trailingPresetCount({}), 0);
    // An effect added after the preset stops the recognition.
    list = preset("ghost").effects();
    list.append(preset("ghost").effects()[0]);
    EXPECT_EQ(VoicePreset::trailingPresetCount(list), 0);
}

class VoiceChanger : public test::EditOps {
protected:
    void SetUp() override
    {
        // The fake dialogs are hooked in before make(), so the editor under test has them from the
        // start.
        hooks.dialogs = &dialogs;
        make();
    }

    // Puts one ten-second clip on track 2. Passing nullopt leaves the effect list absent, which is
    // a different state from an empty list.
    Project withVoice(std::optional<QList<AudioFX>> fx)
    {
        Project p;
        p.media = {media(10)};
        Clip c = makeClip("Interview.mov", 0, 10, p.media[0].id);
        c.audioFX = fx;
        p.tracks[2].clips = {c};
        return p;
    }

    // Reads the first clip of the track. An absent list comes back as empty, so this cannot tell
    // the two apart.
    QList<AudioFX> fxOf(int track) const { return clips(track)[0].audioFX.value_or(QList<AudioFX>()); }

    test::FakeDialogs dialogs;
};

TEST_F(VoiceChanger, APresetReplacesTheEarlierOneBehindTheUsersEffects)
{
    const QList<AudioFX> own {makeAudioFX(AudioFXKind::gate)};
    load(withVoice(own));
    const Project before = project();
    model->setSelection(Selection::clip(clips(2)[0].id));
    VoiceTools::applyVoice(*model, preset("chipmunk"));
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Interview.mov now has the Chipmunk voice. Play to hear it; the effects are in the clip's "
            "audio effects if you want to fine-tune them."));
    expectOneUndoStepBackTo(before);
    // The undo check above went back to the state without a preset; redo brings Chipmunk back, so
    // that Robot has something to replace.
    model->redo();
    VoiceTools::applyVoice(*model, preset("robot"));
    // One gate plus five Robot effects. Had the two Chipmunk effects stayed, there would be eight.
    ASSERT_EQ(fxOf(2).size(), 6);
    EXPECT_EQ(fxOf(2)[0], own[0]);
    VoiceTools::applyVoice(*model, preset("robot"));
    EXPECT_EQ(fxOf(2).size(), 6); // the same preset twice leaves one copy

    VoiceTools::removeVoice(*model);
    // Compares whole effects, so the gate must come through unchanged, id included.
    EXPECT_EQ(fxOf(2), own);
    EXPECT_EQ(model->status(), QStringLiteral("Removed the voice effect from Interview.mov."));
}

TEST_F(VoiceChanger, AChangedParameterBreaksRecognitionButADisabledEffectDoesNot)
{
    load(withVoice(std::nullopt));
    model->setSelection(Selection::clip(clips(2)[0].id));
    VoiceTools::applyVoice(*model, preset("telephone"));
    EXPECT_EQ(fxOf(2).size(), 2); // an absent list becomes the preset's effects
    (void)model->update(clips(2)[0].id, [](Clip& c) { (*c.audioFX)[1].enabled = false; });
    VoiceTools::applyVoice(*model, preset("deep"));
    // Telephone is still recognised with one effect switched off, so Deep Voice replaces it: 3
    // effects, not 5.
    EXPECT_EQ(fxOf(2).size(), 3);
    (void)model->update(clips(2)[0].id, [](Clip& c) { (*c.audioFX)[0].params["semitones"] = -6; });
    const std::size_t before = steps();
    VoiceTools::removeVoice(*model);
    EXPECT_EQ(model->status(),
        QStringLiteral(
            "Interview.mov doesn't have a voice changer preset on it (or its effects were changed)."));
    // A removal that finds nothing adds no undo step.
    EXPECT_EQ(steps(), before);
    VoiceTools::applyVoice(*model, preset("cave"));
    // The altered Deep Voice counts as the user's own, so its three effects stay and the three of
    // Cave Echo follow them.
    EXPECT_EQ(fxOf(2).size(), 6);
}

TEST_F(VoiceChanger, AMutedPictureSendsThePresetToItsSound)
{
    Project p = linkedPair(0, 5);
    p.media = {media(5)};
    // Both halves of the pair point at the same media.
    p.tracks[2].clips[0].mediaID = p.media[0].id;
    p.tracks[3].clips[0].mediaID = p.media[0].id;
    load(p);
    model->setSelection(Selection::clip(clips(2)[0].id));
    VoiceTools::applyVoice(*model, preset("ghost"));
    // The picture clip is the selected one, yet the four effects land on its partner on track 3.
    EXPECT_EQ(fxOf(3).size(), 4);
    EXPECT_TRUE(fxOf(2).isEmpty());
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("P (sound) now has the Ghost voice.")));

    // With the partner muted too, the selected clip itself gets it.
    (void)model->update(clips(3)[0].id, [](Clip& c) { c.muted = true; });
    VoiceTools::applyVoice(*model, preset("alien"));
    EXPECT_EQ(fxOf(2).size(), 4);
}

TEST_F(VoiceChanger, NoSuitableClipAlertsOrSaysSo)
{
    Project p = withVoice(std::nullopt);
    p.media[0].hasAudio = false;
    Clip title = makeClip("T", 20, 5);
    title.kind = Clip::ClipKind::title;
    p.tracks[1].clips = {title};
    load(p);
    // Three refusals in turn: nothing selected, a clip whose media has no sound, and a title. Each
    // one raises an alert.
    VoiceTools::applyVoice(*model, preset("chipmunk"));
    for (const QUuid& id : {clips(2)[0].id, clips(1)[0].id}) {
        model->setSelection(Selection::clip(id));
        VoiceTools::applyVoice(*model, preset("chipmunk"));
    }
    ASSERT_EQ(dialogs.alerts.size(), 3u);
    EXPECT_EQ(dialogs.alerts[0],
        (std::pair<QString, QString> {QStringLiteral("Select a clip with a voice"),
            QStringLiteral("Click the clip with the talking or singing in it, then "
                           "choose a voice.")}));
    // Removing reports through the status line instead of an alert, so the count of three above is
    // not affected.
    VoiceTools::removeVoice(*model);
    EXPECT_EQ(model->status(), QStringLiteral("Select the clip first."));
    // None of the refused calls may leave an undo step behind.
    EXPECT_EQ(steps(), 0u);
}

} // namespace
} // namespace tx
