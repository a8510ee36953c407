// A changed clip or track holding a number that is not finite is refused where the model accepts
// it: the edit keeps the old value, the document codec can still write the project, and the
// crash-recovery session goes on receiving every later state.
#include "model/document_json.h"
#include "support/editor_fixture.h"

#include <functional>
#include <limits>

namespace tx {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Both infinities are tried as well as NaN, since a check written for only one of them would let
// the others through.
constexpr double hostileValues[] {nan, inf, -inf};

// Loads a project in which the fields under test exist, then checks for each bad value that the
// model keeps the old project and still accepts good edits. The tests share the helper below and
// differ only in whether they edit a clip or a track.
class FiniteValues : public test::EditOps {
protected:
    void SetUp() override
    {
        EditOps::SetUp();
        Project p = sample();
        Clip& c = p.tracks[2].clips[0];
        EffectInstance blur;
        blur.engine = QStringLiteral("gauss");
        blur.params.insert(QStringLiteral("r"), Keyframed(10));
        c.effects = {blur};
        // Gives opacity a key, because the "key value" and "key time" cases write to `keys[0]`.
        c.transform.opacity.setKey(1, 0.5);
        AudioFX reverb;
        reverb.kind = AudioFXKind::reverb;
        reverb.params.insert(QStringLiteral("mix"), 0.25);
        // The audio effect cases dereference this optional list and take its first entry, so it
        // must be filled here, and on the track below.
        c.audioFX = QList<AudioFX> {reverb};
        p.tracks[3].audioFX = QList<AudioFX> {reverb};
        // `c` refers into the local `p`, so its changes reach the model only through this load.
        load(p);
        clipID = c.id;
        trackID = p.tracks[3].id;
    }

    // The project is unchanged and writable, nothing was recorded, and a following finite edit is
    // accepted and reaches the session.
    void expectRefusedThenAFiniteEditAccepted(const Project& before, const std::function<void()>& finiteEdit)
    {
        // This also catches a stored NaN, which is unequal even to itself and would make the
        // projects differ.
        EXPECT_EQ(project(), before);
        // Holds in each round because the load at the end leaves no undo steps behind.
        EXPECT_EQ(steps(), 0u);
        EXPECT_NO_THROW(toJson(project()));
        finiteEdit();
        EXPECT_NE(project(), before);
        ASSERT_FALSE(session.notes.empty());
        // The last state the session received must be the edited one, which shows that the refusal
        // did not stop later states from reaching it.
        EXPECT_EQ(session.notes.back().project, project());
        EXPECT_NO_THROW(toJson(session.notes.back().project));
        // Returns to the starting project so the next case does not see this edit.
        load(before);
    }

    QUuid clipID, trackID;
};

TEST_F(FiniteValues, AClipEditLeavingANonFiniteNumberIsRefused)
{
    struct Field {
        const char* name;
        std::function<void(Clip&, double)> set;
    };
    const Field fields[] {
        {"effect parameter", [](Clip& c, double x) { c.effects[0].params["r"].value = x; }},
        {"effect mix", [](Clip& c, double x) { c.effects[0].mix.value = x; }},
        {"opacity", [](Clip& c, double x) { c.transform.opacity.value = x; }},
        {"scale", [](Clip& c, double x) { c.transform.scale.value = x; }},
        {"position x", [](Clip& c, double x) { c.transform.x.value = x; }},
        {"position y", [](Clip& c, double x) { c.transform.y.value = x; }},
        {"rotation", [](Clip& c, double x) { c.transform.rotation.value = x; }},
        {"key value", [](Clip& c, double x) { c.transform.opacity.keys[0].v = x; }},
        {"key time", [](Clip& c, double x) { c.transform.opacity.keys[0].t = x; }},
        {"volume", [](Clip& c, double x) { c.volume.value = x; }},
        {"speed", [](Clip& c, double x) { c.speed = x; }},
        {"gain", [](Clip& c, double x) { c.gainDB = x; }},
        {"audio effect parameter", [](Clip& c, double x) { (*c.audioFX)[0].params["mix"] = x; }},
    };
    // Thirteen fields with three values each make 39 rounds, each starting from the same project.
    for (const Field& field : fields)
        for (double x : hostileValues) {
            SCOPED_TRACE(std::string(field.name) + " = " + std::to_string(x));
            const Project before = project();
            (void)model->update(clipID, [&](Clip& c) { field.set(c, x); });
            // The follow-up writes 0.75 to the same field. It must differ from the value already
            // there, or the helper's check that the project changed would fail.
            expectRefusedThenAFiniteEditAccepted(
                before, [&] { (void)model->update(clipID, [&](Clip& c) { field.set(c, 0.75); }); });
        }
    EXPECT_TRUE(logText().contains("refused a value that is not a finite number"));
}

TEST_F(FiniteValues, ATrackEditLeavingANonFiniteNumberIsRefused)
{
    struct Field {
        const char* name;
        std::function<void(Track&, double)> set;
    };
    // The last case replaces the track's clips with one starting at the bad value, so a track edit
    // must also be checked down to the clips it holds.
    const Field fields[] {
        {"volume", [](Track& t, double x) { t.volume = x; }},
        {"pan", [](Track& t, double x) { t.pan = x; }},
        {"audio effect parameter", [](Track& t, double x) { (*t.audioFX)[0].params["mix"] = x; }},
        {"a clip's value", [](Track& t, double x) { t.clips = {test::makeClip("C", x, 1)}; }},
    };
    for (const Field& field : fields)
        for (double x : hostileValues) {
            SCOPED_TRACE(std::string(field.name) + " = " + std::to_string(x));
            const Project before = project();
            (void)model->updateTrack(trackID, [&](Track& t) { field.set(t, x); });
            expectRefusedThenAFiniteEditAccepted(
                before, [&] { (void)model->updateTrack(trackID, [&](Track& t) { field.set(t, 0.75); }); });
        }
}

} // namespace
} // namespace tx
