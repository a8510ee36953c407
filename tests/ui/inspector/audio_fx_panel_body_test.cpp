// The audio effect panel's body and the equaliser curve: slider mapping and value texts, the
// curve drawn from the equaliser's filter sections, and every control writing its one key.
#include "ui/inspector/audio_fx_panel_body.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "inspector_fixture.h"
#include "ui/inspector/audio_eq_curve.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/slider_track.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

ParamDescriptor desc(double min, double max, bool log = false, const char* unit = "")
{
    ParamDescriptor s = sliderParam("k", "K", min, max, min);
    s.log = log;
    s.unit = unit;
    return s;
}

TEST(AudioFXSlider, MapsLinearAndLogarithmicRangesBothWays)
{
    // One logarithmic and one linear range. The middle of a logarithmic range is the geometric
    // mean, here sqrt(20 * 20000), about 632.5, while the middle of -24 to 24 is plainly 0.
    const ParamDescriptor hz = desc(20, 20000, true);
    const ParamDescriptor db = desc(-24, 24);
    EXPECT_NEAR(AudioFXPanelBody::toSlider(hz, 632.5), 0.5, 1e-4);
    EXPECT_DOUBLE_EQ(AudioFXPanelBody::toSlider(db, 0), 0.5);
    // With min equal to max there is no span to divide by, and the knob position is expected to be
    // 0.
    EXPECT_DOUBLE_EQ(AudioFXPanelBody::toSlider(desc(3, 3), 3), 0);
    // Outside the range the knob waits at the nearer end.
    EXPECT_DOUBLE_EQ(AudioFXPanelBody::toSlider(db, 40), 1);
    EXPECT_DOUBLE_EQ(AudioFXPanelBody::toSlider(hz, 5), 0);
    // Both ends and an inner point must survive the way there and back. A position of 0.3 is -9.6
    // on the dB range and about 159 on the Hz range.
    for (const ParamDescriptor& s : {hz, db}) {
        EXPECT_NEAR(AudioFXPanelBody::fromSlider(s, 0), s.min, 1e-9);
        EXPECT_NEAR(AudioFXPanelBody::fromSlider(s, 1), s.max, 1e-9);
        EXPECT_NEAR(AudioFXPanelBody::toSlider(s, AudioFXPanelBody::fromSlider(s, 0.3)), 0.3, 1e-9);
    }
}

TEST(AudioFXSlider, ValueTextsFollowTheUnit)
{
    // The cases sit on the edges of the format rules. Hz changes to kHz at exactly 1000, while a
    // parameter already in kHz keeps its number. Without a unit the range decides: a maximum of 1
    // reads as a percentage, so 0.25 is "25%", and a maximum of 10 gives the bare number.
    const struct {
        const char* unit;
        double max;
        double value;
        const char* text;
    } cases[] = {
        {"Hz", 20000, 999, "999 Hz"},
        {"Hz", 20000, 1000, "1.0 kHz"},
        {"Hz", 20000, 12500, "12.5 kHz"},
        {"kHz", 20, 19.5, "19.5 kHz"},
        {"%", 100, 42, "42%"},
        {"ct", 100, 7, "7 ct"},
        {"bit", 16, 8, "8 bit"},
        {"dB", 24, 3, "+3.0 dB"},
        {"dB", 24, -0.24, "-0.2 dB"},
        {"ms", 500, 12.4, "12 ms"},
        {":1", 20, 4, "4.0:1"},
        {"st", 12, 5, "+5 st"},
        {"cents", 100, -30, "-30 \u00A2"},
        {"", 1, 0.25, "25%"},
        {"", 10, 2.5, "2.5"},
    };
    // The range starts at 0 even for the negative values, so -30 cents must come out as it is: the
    // text is made from the value without holding it to the range.
    for (const auto& c : cases)
        EXPECT_EQ(AudioFXPanelBody::format(desc(0, c.max, false, c.unit), c.value), QString::fromUtf8(c.text))
            << c.unit << " " << c.value;
    // Choices are stored as numbers and rounded to the nearest index. A half goes up, so 2.5 gives
    // 3, where rounding to the even neighbour would give 2.
    EXPECT_EQ(AudioFXPanelBody::choiceIndex(1.6), 2);
    EXPECT_EQ(AudioFXPanelBody::choiceIndex(2.5), 3);
}

// The typed-value field of a parameter's slider: it opens with the value as the read-out shows it
// (in its unit) and takes the parameter's own value back, with or without the unit, held to the
// parameter's range, though the slider itself holds a fraction.
TEST(AudioFXSlider, TypedValuesAreReadInTheUnitsTheReadOutShows)
{
    // A bare number takes the unit the field opened with: "2.5" means 2500 after "1 kHz", but
    // "640" means 640 after "500 Hz". A typed unit wins over that, as "800 Hz" and "3 kHz" show.
    // Numbers out of range stop at the nearer end, while "abc", "1e999" and "nan" are refused. The
    // opening text is shorter than the read-out, "0 dB" with no sign or decimals.
    const struct {
        ParamDescriptor desc;
        double value;
        const char* opens;
        const char* typed;
        std::optional<double> expected;
    } cases[] = {
        {desc(-24, 24, false, "dB"), 0, "0 dB", "-12", -12},
        {desc(-24, 24, false, "dB"), 0, "0 dB", "-12 dB", -12},
        {desc(-24, 24, false, "dB"), 0, "0 dB", "+3.5dB", 3.5},
        {desc(-24, 24, false, "dB"), 0, "0 dB", "-100", -24},
        {desc(-24, 24, false, "dB"), 0, "0 dB", "abc", std::nullopt},
        {desc(-24, 24, false, "dB"), 0, "0 dB", "1e999", std::nullopt},
        {desc(-24, 24, false, "dB"), 0, "0 dB", "nan", std::nullopt},
        {desc(20, 20000, true, "Hz"), 1000, "1 kHz", "2.5", 2500},
        {desc(20, 20000, true, "Hz"), 1000, "1 kHz", "800 Hz", 800},
        {desc(20, 20000, true, "Hz"), 500, "500 Hz", "640", 640},
        {desc(20, 20000, true, "Hz"), 500, "500 Hz", "3 kHz", 3000},
        {desc(20, 20000, true, "Hz"), 500, "500 Hz", "5", 20},
        {desc(0, 1), 0.25, "25%", "50", 0.5},
        {desc(0, 1), 0.25, "25%", "12.5 %", 0.125},
        {desc(-100, 100, false, "cents"), 0, "0\u00A2", "-30 cents", -30},
        {desc(1, 20, false, ":1"), 4, "4:1", "8:1", 8},
        {desc(0, 10), 2.5, "2.5", "7.25", 7.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.desc.unit) + " " + c.typed);
        // The track runs from 0 to 1 whatever the parameter's range is; the scale set below is
        // what lets its field speak in the parameter's units.
        SliderTrack slider(AudioFXPanelBody::toSlider(c.desc, c.value), 0, 1, Look::studio());
        slider.resize(200, 18);
        slider.setScale(AudioFXPanelBody::scale(c.desc));
        // Stays empty unless valueChanged fires, which is how a refused text is told from one that
        // stores a value.
        std::optional<double> stored;
        QObject::connect(&slider, &SliderTrack::valueChanged, [&](double p) {
            // The typed number is taken first, and the knob position is converted back only when
            // there is none. Going through the fraction could change the last digits on a
            // logarithmic range, and the check below compares exactly.
            stored = slider.typedValue().value_or(AudioFXPanelBody::fromSlider(c.desc, p));
        });
        slider.openField();
        ASSERT_NE(slider.field(), nullptr);
        EXPECT_EQ(slider.field()->text(), QString::fromUtf8(c.opens));
        slider.field()->setText(QString::fromUtf8(c.typed));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The event is sent directly and handled before the call returns, so the result can be
        // read on the next line.
        QApplication::sendEvent(slider.field(), &key);
        EXPECT_EQ(stored, c.expected);
        if (c.expected) {
            // The knob must follow the value that was kept, not the text: "-100" on the dB range
            // is held to -24 and leaves the knob at 0.
            EXPECT_NEAR(slider.value(), AudioFXPanelBody::toSlider(c.desc, *c.expected), 1e-12);
        }
    }
}

AudioFX flatEQ()
{
    // All eight gains are set to 0 over the kind's defaults, and hp and lp are given values at
    // which the tests expect no bend in the curve. A test can then raise one band and know that it
    // alone shapes the line.
    AudioFX fx = makeAudioFX(AudioFXKind::eq);
    for (int i = 0; i < 8; ++i)
        fx.params[QStringLiteral("g%1").arg(i)] = 0;
    fx.params[QStringLiteral("hp")] = 10;
    fx.params[QStringLiteral("lp")] = 20;
    return fx;
}

TEST(EQCurveShape, AFlatEqualiserIsTheZeroLineAndAPeakSitsAtItsFrequency)
{
    // In a drawing 90 high, 0 dB lies at y = 45. The tight tolerance means that hp and lp must add
    // nothing either, even at the two ends.
    const QPolygonF flat = EQCurve::curve(flatEQ(), 320, 90);
    ASSERT_EQ(flat.size(), EQCurve::points);
    for (const QPointF& p : flat)
        EXPECT_NEAR(p.y(), 45, 1e-6);
    EXPECT_DOUBLE_EQ(flat.first().x(), 0);
    EXPECT_DOUBLE_EQ(flat.last().x(), 320);

    // One peak in the middle of the axis and one beside it: 632.5 Hz falls at x = 160 of 320, and
    // 1000 Hz at log10(50) / 3, about 0.566 of the width, or x = 181.
    for (const double f : {632.5, 1000.0}) {
        AudioFX peak = flatEQ();
        peak.params[QStringLiteral("f3")] = f;
        peak.params[QStringLiteral("g3")] = 6;
        const QPolygonF line = EQCurve::curve(peak, 320, 90);
        // y grows downwards, so the highest point of the curve has the smallest y.
        const auto top = std::min_element(
            line.begin(), line.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        // The curve is a row of separate points, so its top may lie a little beside the true
        // frequency; the tolerance is two pixels of the 320.
        EXPECT_NEAR(top->x() / 320, std::log10(f / 20) / 3, 1.0 / 160) << f << " Hz";
        EXPECT_NEAR(EQCurve::response(peak, f), 6, 0.05) << f << " Hz";
        // The half height of 45 stands for 18 dB, so a peak of 6 dB rises by 15 to y = 30.
        EXPECT_NEAR(top->y(), 45 - 45 * 6 / 18.0, 0.2) << f << " Hz";
    }
}

class AudioFXPanelBodyTest : public InspectorFixture {
protected:
    // An effect on "Audio 1" of a project with one clip there; the panel on it.
    void open(const AudioFX& fx)
    {
        Project p;
        Clip clip = makeClip(QStringLiteral("Voice"), 0, 5);
        clip.audioFX = QList<AudioFX> {fx};
        p.tracks[3].clips = {clip};
        load(p);
        // The ids are kept rather than the clip and the effect, so that later checks look both up
        // again in the model and see what was really stored.
        owner = clip.id;
        id = fx.id;
        body = std::make_unique<AudioFXPanelBody>(
            *model, owner, id, Look::studio(), [this](const QUuid& fxID, const Look&) -> QWidget* {
                // The panel asks this callback for the meters of an effect. Noting each id lets a
                // test tell whether, and for which effect, it was asked; a plain widget is enough
                // in place of the meters.
                meteredIDs.append(fxID);
                return new QWidget;
            });
        body->resize(400, 900);
        body->show();
    }
    // Drops the panel while the fixture's model, which it was built on, still exists.
    void TearDown() override { body.reset(); }
    // Reads the effect afresh from the model on each call. It must still be there, since the
    // optional is dereferenced unchecked.
    AudioFX stored() const { return *audioFX(*model, owner, id); }

    QUuid owner, id;
    QList<QUuid> meteredIDs;
    std::unique_ptr<AudioFXPanelBody> body;
};

TEST_F(AudioFXPanelBodyTest, ControlsWriteOneKeyAndFollowTheProject)
{
    AudioFX eq = flatEQ();
    // A key that no parameter describes: a single control must leave it alone, and the reset
    // further down must drop it.
    eq.params[QStringLiteral("junk")] = 5;
    open(eq);
    ASSERT_NE(body->curve(), nullptr);
    EXPECT_EQ(body->meters(), nullptr);
    EXPECT_FALSE(body->note()->isVisibleTo(body.get()));

    auto* gain = qobject_cast<SliderTrack*>(body->control(QStringLiteral("g3")));
    ASSERT_NE(gain, nullptr);
    // Held in a local so that the pointer found in it stays valid for the checks that follow.
    const std::vector<ParamDescriptor> descriptors = effectDefs(eq, audioEffects(*model).catalog());
    const ParamDescriptor* g3 = findParam(descriptors, "g3");
    ASSERT_NE(g3, nullptr);
    // The signal is sent without moving the knob. That the slider stands at 0.75 afterwards
    // therefore shows that the panel took the new value back from the project.
    emit gain->valueChanged(0.75);
    const double moved = AudioFXPanelBody::fromSlider(*g3, 0.75);
    EXPECT_NEAR(stored().params.value(QStringLiteral("g3")), moved, 1e-9);
    EXPECT_EQ(stored().params.value(QStringLiteral("junk")), 5) << "other keys stay";
    EXPECT_EQ(body->readout(QStringLiteral("g3"))->text(), QString::asprintf("%+.1f dB", moved));
    EXPECT_DOUBLE_EQ(gain->value(), 0.75);

    // A double-click on the slider puts the default back.
    sendMouse(gain, QEvent::MouseButtonDblClick, QPointF(5, gain->height() / 2.0));
    // The expected value comes from a freshly made equaliser, not from flatEQ, whose gains were
    // set by hand.
    EXPECT_DOUBLE_EQ(stored().params.value(QStringLiteral("g3")),
        v(makeAudioFX(AudioFXKind::eq), "g3", audioEffects(*model).catalog()));

    body->enabledSwitch()->click();
    EXPECT_FALSE(stored().enabled);
    EXPECT_EQ(body->enabledSwitch()->text(), QStringLiteral("Bypassed"));
    body->enabledSwitch()->click();
    EXPECT_EQ(body->enabledSwitch()->text(), QStringLiteral("On"));

    // Reset: every parameter at its default, keys outside the table dropped.
    body->resetButton()->click();
    // The whole map is compared, so a leftover key would fail this as well as a wrong value.
    EXPECT_EQ(stored().params, defaults(eq, audioEffects(*model).catalog()));
    EXPECT_FALSE(stored().params.contains(QStringLiteral("junk")));

    // A preset replaces the values: its own over the kind's defaults.
    QMenu* presets = body->presetsMenu()->menu();
    // The menu is not opened on screen, so the signal that precedes opening is sent by hand; the
    // entries are looked at only after it.
    emit presets->aboutToShow();
    ASSERT_FALSE(presets->actions().isEmpty());
    const AudioFXPreset first = presetList(eq, audioEffects(*model).catalog()).first();
    EXPECT_EQ(presets->actions().first()->text(), first.first);
    presets->actions().first()->trigger();
    EXPECT_EQ(stored().params, makeAudioFX(AudioFXKind::eq, first.second).params);

    body->removeButton()->click();
    // Asks the model directly, because stored() would dereference an empty optional once the
    // effect is gone.
    EXPECT_FALSE(audioFX(*model, owner, id).has_value());
}

TEST_F(AudioFXPanelBodyTest, ChoicesTogglesAndTheNoiseNote)
{
    AudioFX fx = makeAudioFX(AudioFXKind::denoise);
    open(fx);
    EXPECT_TRUE(body->note()->isVisibleTo(body.get()));
    EXPECT_EQ(body->curve(), nullptr);
    // Every parameter has exactly one control of its kind.
    for (const ParamDescriptor& s : effectDefs(fx, audioEffects(*model).catalog())) {
        QWidget* c = body->control(QString::fromStdString(s.key));
        ASSERT_NE(c, nullptr) << s.key;
        // There is no default branch, so a compiler that warns about unhandled enum values will
        // point here when a new kind of control is added.
        switch (s.control) {
        case ParamDescriptor::Control::choice:
            EXPECT_NE(qobject_cast<QComboBox*>(c), nullptr) << s.key;
            break;
        case ParamDescriptor::Control::toggle:
            EXPECT_NE(qobject_cast<QCheckBox*>(c), nullptr) << s.key;
            break;
        case ParamDescriptor::Control::continuous:
            EXPECT_NE(qobject_cast<SliderTrack*>(c), nullptr) << s.key;
            break;
        }
    }
}

TEST_F(AudioFXPanelBodyTest, AMissingCatalogueEffectHasItsButtonsAndNoRows)
{
    // Built by hand with a code that the catalogue does not hold, as when a project names an
    // effect that is not available here.
    AudioFX fx;
    fx.kind = AudioFXKind::harmonvale;
    fx.harmonvale = QStringLiteral("no-such-code");
    open(fx);
    EXPECT_EQ(displayName(stored(), audioEffects(*model).catalog()),
        QStringLiteral("Missing effect (no-such-code)"));
    // The list holds exactly one id, so the meters were asked for once and for this effect.
    EXPECT_EQ(meteredIDs, QList<QUuid> {id}) << "a catalogue effect shows its meters";
    EXPECT_FALSE(body->blurb()->text().isEmpty());
    emit body->presetsMenu()->menu()->aboutToShow();
    EXPECT_TRUE(body->presetsMenu()->menu()->actions().isEmpty());
    // An effect that cannot be found can still be bypassed, and the stored entry keeps its place
    // on the clip.
    body->enabledSwitch()->click();
    EXPECT_FALSE(stored().enabled);
}

} // namespace

} // namespace tx::test
