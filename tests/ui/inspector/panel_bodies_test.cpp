/*
 * Tests the contents of two floating panels, one for an effect in a clip's stack and one for the
 * transition at a clip's start. Each fixture loads a project, builds the body for one clip and
 * refreshes it whenever the document changes. Tests press the body's buttons and sliders, then
 * compare the stored clip with the text and state the refreshed body shows. An effect is followed
 * by its id, because its place in the stack can change under the open panel.
 */
#include "ui/inspector/effect_panel_body.h"
#include "ui/inspector/transition_panel_body.h"

#include "section_fixture.h"
#include "ui/inspector/keyed_slider.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

EffectInstance bodyEffect(const QString& engine, const QString& preset)
{
    EffectInstance e;
    e.engine = engine;
    e.presetID = preset;
    return e;
}

// A preset's layer: an engine with its settings and an empty preset identifier.
EffectInstance layer(const QString& engine, const QMap<QString, Keyframed>& params)
{
    EffectInstance e = bodyEffect(engine, QString());
    e.params = params;
    return e;
}

// Keeps the ids of the clip and the effect, so assertions read the model and not the body's own
// copy. SectionFixture's adjustments stay unused here.
class EffectPanelBodyTest : public SectionFixture {
protected:
    // The index picks which effect of the stack the body edits.
    void make(const QList<EffectInstance>& effects, int which = 0)
    {
        Clip c = makeClip(QStringLiteral("Shot"), 2, 6);
        c.effects = effects;
        Project p;
        p.tracks[2].clips = {c};
        load(p);
        id = c.id;
        fx = effects[which].id;
        body = std::make_unique<EffectPanelBody>(*model, c, fx, Look::studio(), fakeHosts());
        body->resize(380, 460);
        body->show();
        // The body is the connection's context object, so Qt drops the connection when the body is
        // destroyed and the lambda cannot run on a dead one. If the clip is gone, the body is
        // simply not refreshed.
        QObject::connect(model.get(), &EditorModel::documentChanged, body.get(), [this] {
            if (const std::optional<Clip> now = model->clip(id))
                body->refresh(*now);
        });
    }
    void TearDown() override
    {
        // The body works on the model, so it goes before the base class cleans up.
        body.reset();
        SectionFixture::TearDown();
    }
    EffectInstance stored() const
    {
        // current() returns a temporary, but the loop binds to one of its members, which keeps the
        // whole clip alive until the loop ends.
        for (const EffectInstance& e : current().effects)
            if (e.id == fx)
                return e;
        // A missing effect gives a default one, so a failing lookup shows up as a mismatch in the
        // caller's comparison.
        return {};
    }
    // Sets both "r" and "ev" whatever the engine, so an effect also carries a setting its engine
    // does not declare. The reset test depends on that leftover.
    void changeEverything()
    {
        (void)model->update(id, [this](Clip& c) {
            for (EffectInstance& e : c.effects)
                if (e.id == fx) {
                    e.mix = Keyframed(0.3);
                    e.params.insert("r", Keyframed(77));
                    e.params.insert("ev", Keyframed(2));
                }
        });
    }

    QUuid fx;
    std::unique_ptr<EffectPanelBody> body;
};

// With a single effect the first and last places coincide, so there is nowhere to move in either
// direction.
TEST_F(EffectPanelBodyTest, OneEffectIsOneOfOneWithBothArrowsOff)
{
    make({bodyEffect("gauss", "gauss")});
    EXPECT_EQ(body->position()->text(), "1 of 1 in the stack");
    EXPECT_FALSE(body->upButton()->isEnabled());
    EXPECT_FALSE(body->downButton()->isEnabled());
    EXPECT_EQ(body->toggle()->text(), "On");
    EXPECT_EQ(body->tipLabel()->text(),
        "Tip: click a diamond to animate a setting. Move the playhead, change the slider, and Tavrix moves "
        "between them.");
    EXPECT_EQ(body->resetButton()->toolTip(), "Back to the preset's original settings");
    EXPECT_EQ(body->removeButton()->toolTip(), "Remove this effect");
}

TEST_F(EffectPanelBodyTest, BypassingKeepsTheSettingsAndMovingKeepsTheBodyOnItsEffect)
{
    EffectInstance gauss = bodyEffect("gauss", "gauss");
    gauss.params.insert("r", Keyframed(33));
    make({bodyEffect("exposure", "exposure"), gauss}, 1);
    EXPECT_EQ(body->position()->text(), "2 of 2 in the stack");
    EXPECT_TRUE(body->upButton()->isEnabled());
    EXPECT_FALSE(body->downButton()->isEnabled());
    body->toggle()->click();
    EXPECT_FALSE(stored().enabled);
    // Bypassing only clears the enabled flag; the radius of 33 has to survive it.
    EXPECT_EQ(stored().params, gauss.params);
    EXPECT_EQ(body->toggle()->text(), "Bypassed");

    body->upButton()->click();
    // The effect has moved from index 1 to 0, and the body must keep finding it by id.
    EXPECT_EQ(current().effects[0].id, fx);
    EXPECT_EQ(body->position()->text(), "1 of 2 in the stack");
    body->params()[0]->slider()->setFocus();
    body->params()[0]->setValue(Keyframed(33), 0);
    slide(body->params()[0]->slider(), 50);
    EXPECT_NEAR(stored().params.value("r").value, 50, 1e-9) << "the slider edits the moved effect";
    // The exposure effect now sits at the index the body started with. An edit addressed by index
    // would have put "r" there.
    EXPECT_FALSE(current().effects[1].params.contains("r"));
}

TEST_F(EffectPanelBodyTest, ResetFollowsWhereTheEffectCameFrom)
{
    // A built-in preset of two layers of different engines, one of two layers of the same engine, a
    // user preset, and an identifier found nowhere.
    builtIn = {{QStringLiteral("look.two"), QStringLiteral("Two"),
                   {layer("exposure", {{"ev", Keyframed(1.5)}}), layer("gauss", {{"r", Keyframed(20)}})}},
        {QStringLiteral("look.twice"), QStringLiteral("Twice"),
            {layer("gauss", {{"r", Keyframed(5)}}), layer("gauss", {{"r", Keyframed(60)}})}}};
    // The user preset carries a mix of 0.4, unlike the 1.0 that every reset in the table is
    // expected to give.
    EffectInstance mine = layer("gauss", {{"r", Keyframed(42)}});
    mine.mix = Keyframed(0.4);
    userPresets = {{QStringLiteral("user.mine"), mine}};
    // In a preset with several layers, the first layer of the effect's own engine supplies the
    // settings. For "look.two" that is the second layer, with 20; for "look.twice" both match and
    // the first wins, with 5.
    const struct {
        const char* engine;
        const char* preset;
        QMap<QString, Keyframed> params;
    } cases[] = {
        {"gauss", "look.two", {{"r", Keyframed(20)}}},
        {"gauss", "look.twice", {{"r", Keyframed(5)}}},
        {"gauss", "user.mine", {{"r", Keyframed(42)}}},
        {"exposure", "nowhere", {{"ev", Keyframed(0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        make({bodyEffect(QString::fromLatin1(c.engine), QString::fromLatin1(c.preset))});
        changeEverything();
        // Taken after the changes, so the comparison shows what the reset itself keeps: id, preset
        // and enabled flag.
        const EffectInstance before = stored();
        body->resetButton()->click();
        const EffectInstance after = stored();
        // With a known preset the whole map is replaced, so the extra "ev" disappears. Without
        // one, the engine's declared settings go back to their defaults one by one: "ev" becomes 0
        // and "r" keeps 77.
        QMap<QString, Keyframed> expected = c.params;
        if (QString::fromLatin1(c.preset) == "nowhere")
            expected.insert("r", Keyframed(77)) /* an undeclared key stays */;
        EXPECT_EQ(after.params, expected);
        EXPECT_EQ(after.mix, Keyframed(1.0));
        EXPECT_EQ(after.id, before.id);
        EXPECT_EQ(after.presetID, before.presetID);
        EXPECT_EQ(after.enabled, before.enabled);
    }

    // An unknown engine with no preset: nothing changes at all.
    make({bodyEffect("lost.engine", "nowhere")});
    const Project before = project();
    body->resetButton()->click();
    EXPECT_EQ(project(), before);
    // A reset that has nothing to restore must not count as a step either.
    EXPECT_EQ(steps(), 0u);
}

TEST_F(EffectPanelBodyTest, SavingOffersTheSuggestedNameAndReportsTheSave)
{
    // The preset has no layers, as saving needs just its name for the suggestion.
    builtIn = {{QStringLiteral("soft.dream"), QStringLiteral("Dreamy Soft"), {}}};
    make({bodyEffect("gauss", "soft.dream")});
    EXPECT_FALSE(body->saveRow()->isVisibleTo(body.get()));
    body->saveAsButton()->click();
    EXPECT_TRUE(body->saveRow()->isVisibleTo(body.get()));
    EXPECT_EQ(body->presetName()->text(), "Dreamy Soft (mine)");
    EXPECT_EQ(body->presetName()->placeholderText(), "Preset name");
    // A name made of blanks and tabs counts as empty, so it cannot be saved.
    body->presetName()->setText(" \t ");
    EXPECT_FALSE(body->saveButton()->isEnabled());
    body->presetName()->setText("Glow");
    body->saveButton()->click();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].name, "Glow");
    EXPECT_EQ(saved[0].effect.id, fx);
    EXPECT_EQ(model->status(), "Saved \"Glow\" to My Presets (Effects tab › My Presets).");
    EXPECT_FALSE(body->saveRow()->isVisibleTo(body.get()));
    // Opening the row again starts from the suggestion and not from "Glow", the name typed last.
    body->saveAsButton()->click();
    EXPECT_EQ(body->presetName()->text(), "Dreamy Soft (mine)") << "offered anew";

    // The suggestion falls back in steps: the preset's name, then the engine's name when the
    // preset is not found, then plain "Effect" when the engine is unknown too.
    EXPECT_EQ(EffectPanelBody::suggestedName(bodyEffect("hue", "user.9"), fakeHosts()), "Hue Rotate (mine)");
    EXPECT_EQ(EffectPanelBody::suggestedName(bodyEffect("lost", "user.9"), fakeHosts()), "Effect (mine)");
}

// The hue setting reads without decimals while the mix shows two.
TEST_F(EffectPanelBodyTest, FormatsFollowTheRangeAndBeforeTheClipTheTimeIsZero)
{
    make({bodyEffect("hue", "hue"), bodyEffect("exposure", "exposure")});
    EXPECT_EQ(body->params()[0]->readoutText(), "0");
    EXPECT_EQ(body->mix()->readoutText(), "1.00");
    // The clip starts at 2 s, so a playhead at 0.5 lies 1.5 s before it; the local time stops at 0
    // instead of going negative.
    playheadAt(0.5);
    EXPECT_DOUBLE_EQ(body->mix()->local(), 0);
}

// Supplies two presets in different categories, one of them with a parameter, so that a change of
// style has something to carry over.
class TransitionPanelBodyTest : public SectionFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp() runs, the same order SectionFixture uses for its dialogs
        // hook.
        hooks.transitionPresets = [] {
            return QList<TransitionPresetRef> {
                {QStringLiteral("t.cross-dissolve"), QStringLiteral("Cross Dissolve"),
                    QStringLiteral("Dissolve"), QStringLiteral("dissolve"), {}},
                {QStringLiteral("t.wipe-left"), QStringLiteral("Wipe Left"), QStringLiteral("Wipe"),
                    QStringLiteral("wipe"), {{QStringLiteral("angle"), 180}}},
            };
        };
        SectionFixture::SetUp();
    }
    void TearDown() override
    {
        body.reset();
        SectionFixture::TearDown();
    }
    void make(double clipLength, double length, const QString& preset = QStringLiteral("t.cross-dissolve"))
    {
        Clip c = makeClip(QStringLiteral("Beach.mov"), 2, clipLength);
        // The length is stored as given, even when it exceeds the clip, and the engine is
        // "dissolve" whatever the preset.
        c.transitionIn = TransitionInstance {preset, QStringLiteral("dissolve"), length, {}};
        Project p;
        // The first clip ends at 2 s, exactly where the second begins, so the transition sits on a
        // real cut.
        p.tracks[2].clips = {makeClip(QStringLiteral("Before"), 0, 2), c};
        load(p);
        id = c.id;
        body = std::make_unique<TransitionPanelBody>(*model, c, Look::studio());
        body->resize(360, 300);
        body->show();
        QObject::connect(model.get(), &EditorModel::documentChanged, body.get(), [this] {
            if (const std::optional<Clip> now = model->clip(id))
                body->refresh(*now);
        });
    }
    std::unique_ptr<TransitionPanelBody> body;
};

// The slider's upper end follows the clip's length but stays between 0.2 and 6 seconds: 10 becomes
// 6, 3 stays 3, and 0.15 becomes 0.2.
TEST_F(TransitionPanelBodyTest, TheSliderRangeAndTheLengthKeys)
{
    const struct {
        double clip;
        double upper;
    } cases[] = {{10, 6}, {3, 3}, {0.15, 0.2}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TransitionPanelBody::upperEnd(c.clip), c.upper) << c.clip;
    make(1.5, 1);
    QStringList labels;
    for (QAbstractButton* b : body->lengthKeys())
        labels << b->text();
    EXPECT_EQ(labels, QStringList({"0.25s", "0.5s", "1s", "2s"}));
    // The "2s" key on a clip of 1.5 s is cut down to 1.5; the 0.25 s key below fits and is stored
    // unchanged.
    body->lengthKeys()[3]->click();
    EXPECT_DOUBLE_EQ(current().transitionIn->duration, 1.5) << "never longer than the clip";
    body->lengthKeys()[0]->click();
    EXPECT_DOUBLE_EQ(current().transitionIn->duration, 0.25);
}

TEST_F(TransitionPanelBodyTest, AStyleChangeKeepsTheLengthAndAStoredLengthShowsAsItIs)
{
    // The stored 3 s is longer than the 2 s clip. The body shows it as stored, and the style
    // change below keeps it, so the limit applied by the length keys does not act here.
    make(2, 3);
    EXPECT_EQ(body->readout()->text(), "3.0 s");
    EXPECT_EQ(body->styleButton()->text(), "Style: Cross Dissolve");
    // The menu has one entry per category, each with a submenu of its presets.
    ASSERT_EQ(body->styleMenu()->actions().size(), 2);
    EXPECT_EQ(body->styleMenu()->actions()[1]->text(), "Wipe");
    // value(0) gives a null pointer for an empty submenu, so the test fails at the assertion and
    // does not crash.
    QAction* wipe = body->styleMenu()->actions()[1]->menu()->actions().value(0);
    ASSERT_NE(wipe, nullptr);
    wipe->trigger();
    const TransitionInstance t = *current().transitionIn;
    // Preset, engine and parameters all come from the new style; the length of 3 is what remains
    // of the old transition.
    EXPECT_EQ(t, (TransitionInstance {"t.wipe-left", "wipe", 3, {{"angle", 180}}}));
    EXPECT_EQ(body->styleButton()->text(), "Style: Wipe Left");
    EXPECT_EQ(body->explanationLabel()->text(),
        "It plays over the start of Beach.mov. You can also drag its right edge in the FX lane.");
}

TEST_F(TransitionPanelBodyTest, AnUnknownPresetHasNoEveryCutAndRemoveTakesTheTransitionOff)
{
    make(4, 1, QStringLiteral("user.mine"));
    // With no preset to name, the button falls back to the stored engine.
    EXPECT_EQ(body->styleButton()->text(), "Style: dissolve");
    EXPECT_FALSE(body->everyCutButton()->isVisibleTo(body.get()));
    body->removeButton()->click();
    EXPECT_FALSE(current().transitionIn.has_value());

    // The same clip with a known preset shows the button, so it was the unknown preset that hid
    // it.
    make(4, 1);
    EXPECT_TRUE(body->everyCutButton()->isVisibleTo(body.get()));
}

} // namespace

} // namespace tx::test
