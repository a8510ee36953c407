// Values typed into the read-outs of rows whose sliders hold something other than the number shown:
// the speed row (a logarithm of the speed) and an audio effect's parameter rows (a fraction of the
// parameter's range). The shown number is typed, with or without its unit; Return sets it as one undo
// step, Escape and texts that are no number leave everything as it was. Runs offscreen.
#include "app_driver.h"

#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_operations.h"
#include "ui/inspector/audio_fx_panel_body.h"
#include "ui/inspector/speed_section.h"
#include "ui/kit/slider_track.h"
#include "ui/panels/panel_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace tx::test {

namespace {

class AppTypedRows : public AppDriver {
protected:
    // Clicks the read-out, types `text` over the field's whole text and ends with `key`.
    static void typeInto(ValueControl* control, QLabel* readout, const QString& text, Qt::Key key)
    {
        const QPointer<ValueControl> alive(control); // a section may rebuild its rows on the change
        QTest::mouseClick(readout, Qt::LeftButton, Qt::NoModifier, readout->rect().center());
        QLineEdit* field = control->field();
        ASSERT_NE(field, nullptr) << "a click on the read-out opened no field";
        EXPECT_EQ(field->window()->focusWidget(), field) << "the keys would not reach the field";
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, key);
        if (alive) {
            EXPECT_EQ(control->field(), nullptr);
        }
    }

    // Quick successive adjustments of one thing merge into one undo step: a marker added first
    // (a step of another kind, at its own time) lets the next adjustment show as a step of its own.
    void stepApart()
    {
        markerAt_ += 0.1;
        ASSERT_TRUE(model().addMarker(markerAt_).changed) << model().status().toStdString();
    }

    SpeedSection* speedSection() const
    {
        for (SpeedSection* s : app->window().findChildren<SpeedSection*>())
            if (s->isVisible() && s->slider())
                return s;
        return nullptr;
    }

    double markerAt_ = 0;
};

TEST_F(AppTypedRows, TheSpeedReadOutTakesATypedSpeed)
{
    Clip placed;
    ASSERT_NO_FATAL_FAILURE(startWithMovie(
        QStringLiteral("walk.mp4"), QStringLiteral("testsrc2=size=320x180:rate=30:duration=4"), placed));
    const int track = videoTrack();
    click(lanes(), pointAt(track, placed.start + placed.duration / 2));
    ASSERT_EQ(model().selection().clipID(), placed.id);
    ASSERT_TRUE(waitUntil([&] { return speedSection() != nullptr; }, 5000)) << "no speed section shown";
    SpeedSection* speed = speedSection();
    ASSERT_TRUE(
        waitUntil([&] { return speed->readout()->isVisible() && speed->readout()->width() > 0; }, 5000));
    EXPECT_EQ(speed->readout()->toolTip(), ValueControl::readoutTip);
    EXPECT_EQ(speed->slider()->toolTip(), ValueControl::controlTip);

    // The shown number, not the slider's logarithm of it, as one undo step; its unit may come with
    // it, and a speed past the reach is held to it.
    const struct {
        const char* text;
        double expected;
        const char* readout;
    } accepted[] = {{"2.5", 2.5, "2.5\u00D7"}, {"0.5\u00D7", 0.5, "0.5\u00D7"}, {"4x", 4, "4\u00D7"},
        {"1000", 100, "100\u00D7"}};
    double before = placed.speed;
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        ASSERT_NO_FATAL_FAILURE(stepApart());
        speed = speedSection();
        ASSERT_NE(speed, nullptr);
        const std::size_t steps = model().undoStack().size();
        ASSERT_NO_FATAL_FAILURE(
            typeInto(speed->slider(), speed->readout(), QString::fromUtf8(c.text), Qt::Key_Return));
        EXPECT_DOUBLE_EQ(model().clip(placed.id)->speed, c.expected);
        // The footage's length at that speed, in whole frames of the project.
        EXPECT_NEAR(model().clip(placed.id)->duration, placed.duration / c.expected,
            0.5 / double(model().project().settings.fps) + 1e-9);
        EXPECT_EQ(model().undoStack().size(), steps + 1) << "the typed speed is one undo step";
        ASSERT_TRUE(waitUntil(
            [&] {
                return speedSection() && speedSection()->readout()->text() == QString::fromUtf8(c.readout);
            },
            5000));
        // That step undone gives back the speed before it.
        choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
        EXPECT_DOUBLE_EQ(model().clip(placed.id)->speed, before);
        choose({QStringLiteral("Edit"), QStringLiteral("Redo")});
        EXPECT_DOUBLE_EQ(model().clip(placed.id)->speed, c.expected);
        before = c.expected;
        ASSERT_TRUE(waitUntil([&] { return speedSection() != nullptr; }, 5000));
    }

    // Escape, and texts that are no speed, change nothing.
    const std::size_t steps = model().undoStack().size();
    speed = speedSection();
    ASSERT_NO_FATAL_FAILURE(typeInto(speed->slider(), speed->readout(), QStringLiteral("3"), Qt::Key_Escape));
    for (const char* hostile : {"abc", "1e999", "nan", "-inf", "2 dB", "\u00D7"}) {
        speed = speedSection();
        ASSERT_NE(speed, nullptr);
        ASSERT_NO_FATAL_FAILURE(
            typeInto(speed->slider(), speed->readout(), QString::fromUtf8(hostile), Qt::Key_Return));
        EXPECT_DOUBLE_EQ(model().clip(placed.id)->speed, 100) << hostile;
    }
    EXPECT_EQ(model().undoStack().size(), steps);
    EXPECT_EQ(speedSection()->readout()->text(), QStringLiteral("100\u00D7"));
}

TEST_F(AppTypedRows, AnAudioEffectsReadOutTakesTheValueInItsUnit)
{
    int audio = -1;
    ASSERT_NO_FATAL_FAILURE(startWithTone(audio));
    const Clip tone = clips(audio)[0];
    addAudioFX(model(), AudioFXKind::compressor, {}, tone.id);
    ASSERT_EQ(model().clip(tone.id)->audioFX.value_or(QList<AudioFX>()).size(), 1);
    const QUuid fx = model().clip(tone.id)->audioFX->first().id;
    const PanelKind kind = PanelKind::audioFX(tone.id, fx);
    if (!app->panels().panel(kind))
        app->panels().open(kind);
    QWidget* panel = app->panels().panel(kind);
    ASSERT_NE(panel, nullptr) << "no panel for the effect";
    auto* body = panel->findChild<AudioFXPanelBody*>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    auto* threshold = qobject_cast<SliderTrack*>(body->control(QStringLiteral("threshold")));
    QLabel* readout = body->readout(QStringLiteral("threshold"));
    ASSERT_NE(threshold, nullptr);
    ASSERT_NE(readout, nullptr);
    ASSERT_TRUE(waitUntil([&] { return readout->isVisible() && readout->width() > 0; }, 5000));
    EXPECT_EQ(readout->toolTip(), ValueControl::readoutTip);
    EXPECT_EQ(threshold->toolTip(), AudioFXPanelBody::sliderTip);
    panel->activateWindow();
    (void)QTest::qWaitForWindowActive(panel); // the keys go to the field itself either way
    auto stored = [&] {
        const std::optional<AudioFX> now = audioFX(model(), tone.id, fx);
        EXPECT_TRUE(now.has_value()) << "the effect is gone";
        return now ? now->params.value(QStringLiteral("threshold")) : std::nan("");
    };
    const double initial = stored();
    const ParamDescriptor* desc = findParam(effectDefs(AudioFXKind::compressor), "threshold");
    ASSERT_NE(desc, nullptr);

    // The number the read-out shows, in decibels, with or without its unit, held to the range: one
    // undo step each.
    const struct {
        const char* text;
        double expected;
    } accepted[] = {{"-12", -12}, {"-30 dB", -30}, {"-6.5dB", -6.5}, {"-500", -60}, {"+20", 0}};
    double before = initial;
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        ASSERT_NO_FATAL_FAILURE(stepApart());
        const std::size_t steps = model().undoStack().size();
        ASSERT_NO_FATAL_FAILURE(typeInto(threshold, readout, QString::fromUtf8(c.text), Qt::Key_Return));
        EXPECT_DOUBLE_EQ(stored(), c.expected);
        EXPECT_EQ(model().undoStack().size(), steps + 1);
        EXPECT_EQ(readout->text(), AudioFXPanelBody::format(*desc, c.expected));
        choose({QStringLiteral("Edit"), QStringLiteral("Undo")});
        EXPECT_DOUBLE_EQ(stored(), before);
        choose({QStringLiteral("Edit"), QStringLiteral("Redo")});
        EXPECT_DOUBLE_EQ(stored(), c.expected);
        before = c.expected;
    }

    // Escape, and texts that are no number, change nothing.
    const std::size_t steps = model().undoStack().size();
    ASSERT_NO_FATAL_FAILURE(typeInto(threshold, readout, QStringLiteral("-40"), Qt::Key_Escape));
    for (const char* hostile : {"abc", "1e999", "nan", "-12 Hz", "dB"})
        ASSERT_NO_FATAL_FAILURE(typeInto(threshold, readout, QString::fromUtf8(hostile), Qt::Key_Return));
    EXPECT_DOUBLE_EQ(stored(), 0);
    EXPECT_EQ(model().undoStack().size(), steps);
    EXPECT_EQ(readout->text(), AudioFXPanelBody::format(*desc, 0));
}

} // namespace

} // namespace tx::test
