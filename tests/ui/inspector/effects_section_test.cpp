/*
 * Checks the effects stack section of a clip: the order of its rows, their sliders and switches,
 * and the texts they show. showEffects() puts a given stack on a clip that starts at 2 s,
 * effects() finds the section in the panel, and the tests then work the row widgets and read the
 * result from the model. Each row stays tied to its effect by identifier, not by position, and
 * several tests rely on this by holding on to a row while the stack changes order.
 */
#include "ui/inspector/effects_section.h"

#include "section_fixture.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/mini_button.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

// Without a preset the engine's name serves as the preset identifier too, which the rows treat as
// having no preset line to show.
EffectInstance effect(const QString& engine, const QString& preset = {})
{
    EffectInstance e;
    e.engine = engine;
    e.presetID = preset.isEmpty() ? engine : preset;
    return e;
}

class EffectsSectionTest : public SectionFixture {
protected:
    void showEffects(const QList<EffectInstance>& effects)
    {
        Clip c = makeClip(QStringLiteral("Shot"), 2, 6);
        c.effects = effects;
        show(c);
    }
    EffectsSection* effects() const { return section<EffectsSection>(ClipAdjustments::Section::effects); }
    // Identifiers in stack order, so comparing two lists reveals a move as well as a removal.
    QList<QUuid> stack() const
    {
        QList<QUuid> ids;
        for (const EffectInstance& e : current().effects)
            ids.append(e.id);
        return ids;
    }
};

TEST_F(EffectsSectionTest, AnEmptyStackShowsTheHintAndNoClear)
{
    showEffects({});
    EffectsSection* s = effects();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Effects stack · 0");
    EXPECT_FALSE(s->clearButton()->isEnabled());
    // Asks about visibility relative to the section, so the answer does not depend on whether the
    // window itself is on screen.
    EXPECT_TRUE(s->hintLabel()->isVisibleTo(s));
    EXPECT_EQ(
        s->hintLabel()->text(), "Drag an effect from the Effects tab onto this clip, or double-click one.");
    EXPECT_TRUE(s->rows().isEmpty());
}

TEST_F(EffectsSectionTest, ClearRemovesEveryEffectInOneChange)
{
    showEffects({effect("gauss"), effect("exposure"), effect("hue")});
    EffectsSection* s = effects();
    EXPECT_EQ(s->title(), "Effects stack · 3");
    ASSERT_EQ(s->rows().size(), 3);
    // The state to return to: a single undo has to bring back all three effects.
    const Project before = project();
    press(s->clearButton());
    EXPECT_TRUE(current().effects.isEmpty());
    EXPECT_EQ(s->title(), "Effects stack · 0");
    EXPECT_FALSE(s->clearButton()->isEnabled());
    expectOneUndoStepBackTo(before);
}

TEST_F(EffectsSectionTest, UpOnTheFirstAndDownOnTheLastChangeNothingAndRowsFollowTheirEffects)
{
    showEffects({effect("gauss"), effect("exposure")});
    EffectsSection* s = effects();
    const QList<QUuid> order = stack();
    EffectRow* first = s->rows()[0];
    EffectRow* last = s->rows()[1];
    // At the ends of the stack these presses have nowhere to move the effect, and they must not
    // leave an undo step without a change either.
    press(first->upButton());
    press(last->downButton());
    EXPECT_EQ(stack(), order);
    EXPECT_EQ(steps(), 0u);

    press(first->downButton());
    EXPECT_EQ(stack(), QList<QUuid>({order[1], order[0]}));
    ASSERT_EQ(s->rows().size(), 2);
    // Comparing pointers shows that the same row objects changed places and were not rebuilt.
    EXPECT_EQ(s->rows()[0], last) << "the rows were kept and reordered";
    EXPECT_EQ(s->rows()[1], first);

    // This row now stands second but still belongs to the effect that began first, so its removal
    // leaves order[1].
    press(first->removeButton());
    EXPECT_EQ(stack(), QList<QUuid>({order[1]}));
}

TEST_F(EffectsSectionTest, AChangeFindsItsEffectByIdentifierAfterTheStackWasReordered)
{
    showEffects({effect("gauss"), effect("exposure")});
    EffectRow* gaussRow = effects()->rows()[0];
    // The stack is reordered without this section refreshing in between.
    const QSignalBlocker quiet(model.get());
    (void)model->update(id, [](Clip& c) { c.effects.swapItemsAt(0, 1); });
    // A write by row position would land on the exposure effect at index 0; finding the effect by
    // identifier reaches index 1.
    slide(gaussRow->params()[0]->slider(), 40);
    const Clip c = current();
    EXPECT_EQ(c.effects[1].engine, "gauss");
    EXPECT_NEAR(c.effects[1].params.value("r").value, 40, 1e-9);
    EXPECT_FALSE(c.effects[0].params.contains("r")) << "the other effect was not touched";
}

TEST_F(EffectsSectionTest, AnEffectThatIsOffDrawsAtFiftyFivePercent)
{
    showEffects({effect("gauss")});
    EffectRow* row = effects()->rows()[0];
    EXPECT_TRUE(row->toggle()->isChecked());
    EXPECT_DOUBLE_EQ(row->opacity(), 1.0);
    press(row->toggle());
    EXPECT_FALSE(current().effects[0].enabled);
    EXPECT_DOUBLE_EQ(row->opacity(), 0.55);
    press(row->toggle());
    EXPECT_TRUE(current().effects[0].enabled);
    EXPECT_DOUBLE_EQ(row->opacity(), 1.0);
}

TEST_F(EffectsSectionTest, ReadOutsNamesAndMissingKeys)
{
    // The host searches this list whenever it is asked, so it is filled before the rows are built.
    builtIn = {{QStringLiteral("gauss"), QStringLiteral("Gaussian Blur"), {}},
        {QStringLiteral("soft.dream"), QStringLiteral("Dreamy Soft"), {}}};
    // In turn: preset equal to the engine, a built-in preset with its own name, a plain engine, a
    // preset missing from the built-in list, and an unknown engine, which shows its raw
    // identifier.
    showEffects({effect("gauss"), effect("gauss", "soft.dream"), effect("hue"), effect("exposure", "user.1"),
        effect("lost.engine")});
    const QList<EffectRow*>& rows = effects()->rows();
    ASSERT_EQ(rows.size(), 5);
    // Names: the preset's line only when it differs from the engine's name and is a built-in one.
    EXPECT_EQ(rows[0]->nameLabel()->text(), "Gaussian Blur");
    EXPECT_FALSE(rows[0]->presetLabel()->isVisibleTo(rows[0]));
    EXPECT_EQ(rows[1]->presetLabel()->text(), "Dreamy Soft");
    EXPECT_TRUE(rows[1]->presetLabel()->isVisibleTo(rows[1]));
    EXPECT_FALSE(rows[3]->presetLabel()->isVisibleTo(rows[3]));
    EXPECT_EQ(rows[4]->nameLabel()->text(), "lost.engine");
    EXPECT_TRUE(rows[4]->params().isEmpty()) << "an unknown engine has only its Mix";
    EXPECT_EQ(rows[4]->mix()->label(), "Mix");

    // Formats: 0…80 and -180…180 are wider than 50; -3…3 is not.
    EXPECT_EQ(rows[0]->params()[0]->readoutText(), "10");
    EXPECT_EQ(rows[2]->params()[0]->readoutText(), "0");
    EXPECT_EQ(rows[3]->params()[0]->readoutText(), "0.00");
    EXPECT_EQ(rows[0]->mix()->readoutText(), "1.00");

    // The default is shown for an absent key, and the first change adds it.
    ASSERT_FALSE(current().effects[0].params.contains("r"));
    slide(rows[0]->params()[0]->slider(), 30);
    EXPECT_NEAR(current().effects[0].params.value("r").value, 30, 1e-9);
}

TEST_F(EffectsSectionTest, TheFloatButtonOpensTheEffectsPanel)
{
    showEffects({effect("gauss")});
    EffectRow* row = effects()->rows()[0];
    EXPECT_EQ(row->floatButton()->toolTip(), "Open this effect in a floating panel");
    press(row->floatButton());
    ASSERT_EQ(openedEffects.size(), 1);
    EXPECT_EQ(openedEffects[0].first, id);
    EXPECT_EQ(openedEffects[0].second, current().effects[0].id);
    // Opening the panel is not an edit, so it leaves no undo step.
    EXPECT_EQ(steps(), 0u);
}

TEST_F(EffectsSectionTest, BeforeTheClipStartsTheSlidersWorkAtClipTimeZero)
{
    EffectInstance animated = effect("gauss");
    // The plain value is 10, with keys of 5 at clip time 0 and 25 at 2, so each possible source of
    // the read-out gives a different number.
    Keyframed r(10);
    r.setKey(0, 5);
    r.setKey(2, 25);
    animated.params.insert("r", r);
    showEffects({animated});
    playheadAt(0.5); // the clip starts at 2 s
    KeyedSlider* radius = effects()->rows()[0]->params()[0];
    // The playhead is at 0.5 - 2 = -1.5 in clip time, which is raised to 0. The read-out is
    // therefore the first key's 5, not the plain 10.
    EXPECT_DOUBLE_EQ(radius->local(), 0);
    EXPECT_EQ(radius->readoutText(), "5");
    slide(radius->slider(), 40);
    const Keyframed stored = current().effects[0].params.value("r");
    // Still two keys: the slide changed the one at 0 and added none at a negative time.
    ASSERT_EQ(stored.keys.size(), 2);
    EXPECT_NEAR(stored.at(0), 40, 1e-9) << "the key at clip time 0 moved";
}

} // namespace

} // namespace tx::test
