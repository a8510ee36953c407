/*
 * Checks the edits to effect chains on clips and tracks: what they change, the status text they
 * leave and the undo steps they make. The fixture installs hooks that write into noted and opened,
 * then loads a project with one clip, Voice, on tracks[3]. Tests pass the model and an owner id,
 * which may be a clip's or a track's, to the free functions, then compare the project, steps() and
 * the recorded lists.
 */
#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "model/document_json.h"
#include "support/editor_fixture.h"
#include "test_catalog.h"

#include <limits>

namespace tx {
namespace {

class AudioFXOperations : public test::EditOps {
protected:
    void SetUp() override
    {
        // The hooks go in before EditOps::SetUp(). A test that wants a model without them has to
        // reset them and call make() again.
        hooks.audio = std::make_shared<AudioEditHooks>();
        hooks.audio->noteAudioFXOnAll = [this](const QString& kind, const QMap<QString, double>& params) {
            noted.append({kind, params});
        };
        // The flag is read at each call, so a test can switch it on after SetUp has run.
        hooks.audio->panelAutoOpen = [this] { return autoOpen; };
        hooks.audio->openAudioFXPanel = [this](const QUuid& owner, const QUuid& fx) {
            opened.append({owner, fx});
        };
        EditOps::SetUp();
        Project p;
        p.tracks[3].clips = {test::makeClip("Voice", 0, 4)};
        load(p);
        clipID = p.tracks[3].clips[0].id;
        trackID = p.tracks[3].id;
    }

    // An absent chain and an empty one both read as an empty list here. Tests that must tell them
    // apart look at audioFX itself.
    QList<AudioFX> clipChain() const { return model->clip(clipID)->audioFX.value_or(QList<AudioFX>()); }
    // Adds n effects of different kinds to the clip without undo steps.
    QList<QUuid> chainOfKinds(const QList<AudioFXKind>& kinds)
    {
        Project p = project();
        QList<AudioFX> chain;
        for (AudioFXKind k : kinds)
            chain.append(makeAudioFX(k));
        p.tracks[3].clips[0].audioFX = chain;
        load(p);
        QList<QUuid> ids;
        // The ids follow chain order, so ids[i] belongs to the effect made from kinds[i].
        for (const AudioFX& f : chain)
            ids.append(f.id);
        return ids;
    }

    QUuid clipID, trackID;
    bool autoOpen = false;
    // Kind text and parameters as the hook received them. The text is a plain kind such as reverb,
    // or harmonvale: followed by the code for a catalogue effect.
    QList<std::pair<QString, QMap<QString, double>>> noted;
    // Owner id first, then effect id.
    QList<std::pair<QUuid, QUuid>> opened;
};

TEST_F(AudioFXOperations, AddingToAClipMakesAChainNotesItAndMayOpenThePanel)
{
    const Project before = project();
    EXPECT_FALSE(model->clip(clipID)->audioFX);
    autoOpen = true;
    addAudioFX(*model, AudioFXKind::reverb, {{"mix", 0.5}}, clipID);
    ASSERT_EQ(clipChain().size(), 1);
    EXPECT_EQ(clipChain()[0].params.value("mix"), 0.5);
    EXPECT_EQ(model->status(), "Added Reverb to Voice.");
    ASSERT_EQ(noted.size(), 1);
    EXPECT_EQ(noted[0].first, "reverb");
    ASSERT_EQ(opened.size(), 1);
    // The panel is given the id of the effect just added, not only its owner.
    EXPECT_EQ(opened[0], std::make_pair(clipID, clipChain()[0].id));
    expectOneUndoStepBackTo(before);
}

TEST_F(AudioFXOperations, AddingToATrackIsNotRecorded)
{
    // The owner id decides the path: with a track's id the effect lands in the track's chain and
    // the noting hook stays silent.
    addAudioFX(*model, AudioFXKind::limiter, {}, trackID);
    ASSERT_TRUE(project().tracks[3].audioFX);
    EXPECT_EQ(project().tracks[3].audioFX->size(), 1);
    EXPECT_TRUE(noted.isEmpty());
    EXPECT_TRUE(opened.isEmpty()); // auto-open is off
    EXPECT_EQ(model->status(), "Added Limiter to Audio 1.");
}

// The hooks are the model's: a model made without them edits the same and notes nothing, and the
// hooks another model holds hear nothing of it.
TEST_F(AudioFXOperations, AModelWithoutAudioHooksEditsAlike)
{
    hooks.audio.reset();
    // Switched on so that a hook still in use would show up in opened.
    autoOpen = true;
    make();
    Project p;
    p.tracks[3].clips = {test::makeClip("Voice", 0, 4)};
    load(p);
    // This project holds a newly made clip, so the clipID from SetUp is not used.
    const QUuid voice = p.tracks[3].clips[0].id;
    addAudioFX(*model, AudioFXKind::reverb, {}, voice);
    EXPECT_EQ(model->clip(voice)->audioFX.value_or(QList<AudioFX>()).size(), 1);
    EXPECT_EQ(model->status(), "Added Reverb to Voice.");
    EXPECT_TRUE(noted.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AudioFXOperations, AddingToNobodyStillReports)
{
    // A fresh id matches no clip or track. The name in the status is then empty, and no undo step
    // is made.
    addAudioFX(*model, AudioFXKind::gate, {}, QUuid::createUuid());
    EXPECT_EQ(model->status(), "Added Noise Gate to .");
    EXPECT_EQ(steps(), 0u);
}

TEST_F(AudioFXOperations, CatalogueEffectsNameTheirPreset)
{
    const FXSpec& effectDef = test::testSpec("TREC");
    addHarmonvaleFX(*model, effectDef, fxPreset("Full", {{"gain", -3}, {"mix", 20}, {"mode", 2}}), clipID);
    EXPECT_EQ(model->status(), "Added Recorder (Full) to Voice.");
    // Without a preset the status has no bracketed name and the parameters come from the spec,
    // hence 50 for mix below.
    addHarmonvaleFX(*model, effectDef, std::nullopt, clipID);
    EXPECT_EQ(model->status(), "Added Recorder to Voice.");
    ASSERT_EQ(clipChain().size(), 2);
    EXPECT_EQ(clipChain()[0].params.value("mix"), 20);
    EXPECT_EQ(clipChain()[1].params.value("mix"), 50);
    ASSERT_EQ(noted.size(), 2);
    EXPECT_EQ(noted[0].first, "harmonvale:TREC");
    EXPECT_EQ(noted[0].second, clipChain()[0].params);
}

TEST_F(AudioFXOperations, ChangeEditsOneEffectAndUnknownIdsMakeNoStep)
{
    const auto ids = chainOfKinds({AudioFXKind::eq, AudioFXKind::delay});
    const Project before = project();
    changeAudioFX(*model, clipID, ids[1], [](AudioFX& f) { f.enabled = false; });
    EXPECT_FALSE(clipChain()[1].enabled);
    EXPECT_TRUE(clipChain()[0].enabled);
    expectOneUndoStepBackTo(before);

    // Clears the step made above, so the count below covers only the two misses.
    model->clearHistory();
    changeAudioFX(*model, clipID, QUuid::createUuid(), [](AudioFX& f) { f.enabled = false; });
    changeAudioFX(*model, trackID, ids[0], [](AudioFX& f) { f.enabled = false; }); // track has no chain
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(project(), before);
}

TEST_F(AudioFXOperations, AParameterThatIsNotAFiniteNumberIsRefusedOnClipsAndTracks)
{
    const auto ids = chainOfKinds({AudioFXKind::delay});
    Project withTrackChain = project();
    // The track needs a chain of its own, or the change on it would be ignored for want of an
    // effect and prove nothing about the value.
    withTrackChain.tracks[3].audioFX = QList<AudioFX> {makeAudioFX(AudioFXKind::limiter)};
    load(withTrackChain);
    const QUuid trackFX = withTrackChain.tracks[3].audioFX->at(0).id;
    const Project before = project();
    for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()}) {
        changeAudioFX(*model, clipID, ids[0], [x](AudioFX& f) { f.params["time"] = x; });
        changeAudioFX(*model, trackID, trackFX, [x](AudioFX& f) { f.params["gain"] = x; });
        EXPECT_EQ(project(), before) << x;
        EXPECT_EQ(steps(), 0u);
        // JSON has no form for NaN or infinity, so one that got into the project would endanger
        // saving it.
        EXPECT_NO_THROW(toJson(project()));
    }
    changeAudioFX(*model, clipID, ids[0], [](AudioFX& f) { f.params["time"] = 1e30; });
    EXPECT_EQ(clipChain()[0].params.value("time"), 1e30); // finite: stored, held to its range when heard
}

struct MoveCase {
    // Becomes the test's name suffix, so it must be unique and hold only characters GoogleTest
    // accepts.
    const char* name;
    int from;
    // Signed distance: negative moves toward the front of the chain.
    int by;
    QList<int> order; // resulting order of the original indices
};

class AudioFXMoves : public AudioFXOperations, public ::testing::WithParamInterface<MoveCase> { };

TEST_P(AudioFXMoves, SwapsWithTheEffectThatFarAway)
{
    const MoveCase& c = GetParam();
    const auto ids
        = chainOfKinds({AudioFXKind::eq, AudioFXKind::compressor, AudioFXKind::limiter, AudioFXKind::reverb});
    // The two effects trade places and those between stay put. Moving index 0 by 2 gives 2, 1, 0,
    // 3, where shifting would give 1, 2, 0, 3.
    moveAudioFX(*model, clipID, ids[c.from], c.by);
    QList<QUuid> want;
    for (int i : c.order)
        want.append(ids[i]);
    QList<QUuid> got;
    for (const AudioFX& f : clipChain())
        got.append(f.id);
    EXPECT_EQ(got, want);
    // A move that leaves the order alone must not add an undo step either.
    const bool unchanged = c.order == QList<int> {0, 1, 2, 3};
    EXPECT_EQ(steps(), unchanged ? 0u : 1u);
}

// firstUp aims at index -1 and lastDown at 4, both outside 0 to 3, so they are ignored.
INSTANTIATE_TEST_SUITE_P(Chain, AudioFXMoves,
    ::testing::Values(MoveCase {"firstUp", 0, -1, {0, 1, 2, 3}}, MoveCase {"lastDown", 3, 1, {0, 1, 2, 3}},
        MoveCase {"down", 1, 1, {0, 2, 1, 3}}, MoveCase {"byTwo", 0, 2, {2, 1, 0, 3}},
        MoveCase {"byZero", 2, 0, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioFXOperations, RemoveTakesEveryCopyAndLookupsFindEffects)
{
    auto ids = chainOfKinds({AudioFXKind::eq, AudioFXKind::hum, AudioFXKind::pitch});
    Project p = project();
    p.tracks[3].clips[0].audioFX->append(p.tracks[3].clips[0].audioFX->at(1)); // a second copy of the id
    AudioFX trackFX = makeAudioFX(AudioFXKind::chorus);
    p.tracks[1].audioFX = QList<AudioFX> {trackFX};
    load(p);

    // This lookup needs no owner: it finds the effect on a clip or a track by its id alone.
    EXPECT_EQ(audioFXKindFor(*model, ids[2]), AudioFXKind::pitch);
    EXPECT_EQ(audioFXKindFor(*model, trackFX.id), AudioFXKind::chorus);
    EXPECT_FALSE(audioFXKindFor(*model, QUuid::createUuid()));
    EXPECT_EQ(audioFX(*model, clipID, ids[1])->kind, AudioFXKind::hum);
    // The effect exists, but on the clip; the lookup searches only the chain of the given owner.
    EXPECT_FALSE(audioFX(*model, trackID, ids[1]));
    EXPECT_EQ(ownerName(*model, p.tracks[1].id), "Video 2");
    EXPECT_EQ(ownerName(*model, QUuid::createUuid()), "");

    removeAudioFX(*model, clipID, ids[1]);
    ASSERT_EQ(clipChain().size(), 2);
    EXPECT_EQ(clipChain()[0].id, ids[0]);
    EXPECT_EQ(clipChain()[1].id, ids[2]);
    removeAudioFX(*model, trackID, ids[0]); // absent chain stays absent
    EXPECT_FALSE(project().tracks[3].audioFX);
    // Only the removal on the clip counts. The call on the track neither makes a step nor leaves
    // an empty list behind.
    EXPECT_EQ(steps(), 1u);
}

} // namespace
} // namespace tx
