/*
 * Pins the JSON form of recorded actions and the labels of their steps. One list holding a step of
 * every kind is sent through the encoder and decoder as single steps, as an action and as a
 * library, and is also compared with the exact bytes expected, so a change of field order, number
 * format or escaping shows up. Tables of hand-written JSON then fix what the decoder accepts,
 * refuses and fails as a whole. The last tests check the label texts under a German locale and the
 * equality the other tests lean on.
 */
#include "tools/auto/recorded_action.h"

#include "audio/audio_catalog.h"
#include "audio/audio_fx_kind_info.h"
#include "presets/library.h"
#include "support/scoped_settings.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace tx {
namespace {

using Steps = QList<RecAction>;

// One step of every case, with texts that need escaping and a map parameter.
Steps everyKind()
{
    // The order matters: the round-trip test expects each step at the position of its case in the
    // variant. A new kind of step therefore has to be added here at the matching place.
    return {RecAction::BeatSync {4, false}, RecAction::SceneDetect {}, RecAction::SilenceCut {-45.5},
        RecAction::AutoEnhance {}, RecAction::AutoEdit {QStringLiteral("musicvideo")},
        RecAction::EffectOnAll {QStringLiteral("look/teal")},
        RecAction::TransitionOnAllCuts {QStringLiteral("t.cross-dissolve"), 0.75},
        RecAction::Title {QStringLiteral("Big \"Bold\""), QStringLiteral("A/B – ünï"), true},
        RecAction::NormalizeAll {QStringLiteral("Podcast (\u221216 LUFS)")},
        RecAction::AudioFXOnAll {
            QStringLiteral("eq"), {{QStringLiteral("low"), 3.5}, {QStringLiteral("high"), -2}}},
        RecAction::DetachAllAudio {}, RecAction::FadeEnds {1.25},
        RecAction::QuickOnAll {QStringLiteral("fadeIn")}};
}

TEST(RecordedAction, EveryStepKindRoundTripsThroughAnActionAndTheLibrary)
{
    const Steps steps = everyKind();
    // Fails when a kind of step exists that everyKind() lacks. Together with the index check in
    // the loop it proves that each case occurs exactly once.
    ASSERT_EQ(steps.size(), RecAction::caseNames().size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(qsizetype(steps[i].step.index()), i);
        EXPECT_EQ(RecordedActions::decodeStep(RecordedActions::encodeStep(steps[i])), steps[i])
            << RecordedActions::encodeStep(steps[i]).toStdString();
    }
    const RecordedAction full {QUuid::createUuid(), QStringLiteral("Intro/Outro"), steps};
    // The unset name comes back equal even if it is read as an empty string, because QString
    // compares null and empty as equal.
    const RecordedAction empty {QUuid::createUuid(), QString(), {}};
    EXPECT_EQ(RecordedActions::decode(RecordedActions::encode(full)), full);
    EXPECT_EQ(RecordedActions::decode(RecordedActions::encode(empty)), empty);
    const QList<RecordedAction> library {full, empty};
    EXPECT_EQ(RecordedActions::decodeLibrary(RecordedActions::encodeLibrary(library)), library);
    // An empty library is a valid result, distinct from the failed decode that a malformed library
    // gives.
    EXPECT_EQ(RecordedActions::decodeLibrary("[]"), QList<RecordedAction>());
}

TEST(RecordedAction, IsWrittenCompactlyWithEscapedSlashesAndUpperCaseIds)
{
    // Given in lower case so that the upper case in the expected text must come from the encoder.
    // The expected identifier also lacks the braces QUuid::toString() writes by default.
    const QUuid id = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
    // The length is a whole number on purpose: as a floating-point field it has to be written as
    // 1.0, not 1.
    const RecordedAction a {id, QStringLiteral("In/Out"),
        {RecAction::EffectOnAll {QStringLiteral("a/b")}, RecAction::SceneDetect {}, RecAction::FadeEnds {1}}};
    EXPECT_EQ(RecordedActions::encode(a),
        QByteArray(
            R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","name":"In\/Out","steps":)"
            R"([{"effectOnAll":{"preset":"a\/b"}},{"sceneDetect":{}},{"fadeEnds":{"seconds":1.0}}]})"));
    // Text other than ASCII is written as UTF-8, not as escapes.
    const QByteArray title = RecordedActions::encodeStep(
        RecAction::Title {QStringLiteral("T"), QStringLiteral("\u00FC\u2192"), false});
    EXPECT_TRUE(title.contains(QStringLiteral("\u00FC\u2192").toUtf8())) << title.toStdString();
}

TEST(RecordedAction, EveryStepKindIsWrittenByteForByte)
{
    const RecordedAction a {QUuid(), QStringLiteral("All"), everyKind()};
    // The integer field is written as 4 while whole floating-point values keep a decimal, as in
    // -2.0. The parameters come out sorted by key, "high" before "low", though everyKind() lists
    // them the other way round. The loudness line uses the raw string delimiter x because its text
    // contains a closing bracket followed by a quote, which would end a plain raw string early.
    EXPECT_EQ(RecordedActions::encodeLibrary({a}).toStdString(),
        R"([{"id":"00000000-0000-0000-0000-000000000000","name":"All","steps":[)"
        R"({"beatSync":{"every":4,"downbeats":false}},{"sceneDetect":{}},{"silenceCut":{"threshold":-45.5}},)"
        R"({"autoEnhance":{}},{"autoEdit":{"recipe":"musicvideo"}},{"effectOnAll":{"preset":"look\/teal"}},)"
        R"({"transitionOnAllCuts":{"preset":"t.cross-dissolve","duration":0.75}},)"
        R"({"title":{"template":"Big \"Bold\"","text":"A\/B – ünï","atEnd":true}},)"
        R"x({"normalizeAll":{"target":"Podcast (−16 LUFS)"}},)x"
        R"({"audioFXOnAll":{"kind":"eq","params":{"high":-2.0,"low":3.5}}},{"detachAllAudio":{}},)"
        R"({"fadeEnds":{"seconds":1.25}},{"quickOnAll":{"key":"fadeIn"}}]}])");
}

TEST(RecordedAction, StepsAreReadStrictly)
{
    // An expected nullopt means the step is refused. A whole number may be written as 4.0 for an
    // integer field, but 4.5 is refused. 9223372036854775807 must survive exactly, which rules out
    // reading it through a double: that would round it to 2^63, the very value refused one row
    // earlier. 1e999 and 1e400 are beyond the range of a double and must not turn into infinity.
    // For the fades, 86400 s passes while 3.6e18 s does not, so there is an upper limit somewhere
    // between.
    const struct {
        const char* json;
        std::optional<RecAction> expected;
    } cases[] = {
        {R"({"fadeEnds":{"seconds":2}})", RecAction::FadeEnds {2}},
        {R"({"quickOnAll":{"key":"fadeOut"}})", RecAction::QuickOnAll {QStringLiteral("fadeOut")}},
        {R"({"quickOnAll":{}})", std::nullopt},
        {R"({"quickOnAll":{"key":3}})", std::nullopt},
        {R"({"note":"x","sceneDetect":{}})", RecAction::SceneDetect {}}, // other members passed over
        {R"({"sceneDetect":{"extra":1}})", RecAction::SceneDetect {}},
        {R"({"beatSync":{"downbeats":true,"every":4.0}})", RecAction::BeatSync {4, true}},
        {R"({"sceneDetct":{}})", std::nullopt}, // misspelt
        {R"({"SceneDetect":{}})", std::nullopt}, // letter case counts
        {R"({"sceneDetect":{},"autoEnhance":{}})", std::nullopt}, // two case names
        {R"({})", std::nullopt},
        {R"({"sceneDetect":1})", std::nullopt},
        {R"({"sceneDetect":"x"})", std::nullopt},
        {R"({"sceneDetect":null})", std::nullopt},
        {R"({"beatSync":{"every":4.5,"downbeats":false}})", std::nullopt}, // not integral
        {R"({"beatSync":{"every":"4","downbeats":false}})", std::nullopt},
        {R"({"beatSync":{"every":4,"downbeats":1}})", std::nullopt},
        {R"({"beatSync":{"every":4}})", std::nullopt}, // missing field
        {R"({"silenceCut":{"threshold":"-40"}})", std::nullopt},
        {R"({"title":{"template":"T","text":"x"}})", std::nullopt},
        {R"({"audioFXOnAll":{"kind":"eq","params":{"low":"3"}}})", std::nullopt},
        {R"({"audioFXOnAll":{"kind":"eq","params":[]}})", std::nullopt},
        {R"(["sceneDetect"])", std::nullopt},
        {R"({"sceneDetect":{})", std::nullopt}, // not JSON
        // Numbers out of range: no wrap-around, no infinity, no negative or endless lengths.
        {R"({"beatSync":{"every":9223372036854775808,"downbeats":false}})", std::nullopt},
        {R"({"beatSync":{"every":9223372036854775807,"downbeats":false}})",
            RecAction::BeatSync {9223372036854775807LL, false}},
        {R"({"beatSync":{"every":-9223372036854775808,"downbeats":false}})",
            RecAction::BeatSync {std::numeric_limits<std::int64_t>::min(), false}},
        {R"({"silenceCut":{"threshold":1e999}})", std::nullopt},
        {R"({"fadeEnds":{"seconds":-1}})", std::nullopt},
        {R"({"fadeEnds":{"seconds":3.6e18}})", std::nullopt},
        {R"({"fadeEnds":{"seconds":86400}})", RecAction::FadeEnds {86400}},
        {R"({"transitionOnAllCuts":{"preset":"t","duration":1e400}})", std::nullopt},
        {R"({"audioFXOnAll":{"kind":"eq","params":{"low":-1e999}}})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordedActions::decodeStep(c.json), c.expected) << c.json;
}

TEST(RecordedAction, OneBadStepOrFieldFailsTheActionAndTheLibrary)
{
    const char* good
        = R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","name":"A","steps":[{"sceneDetect":{}}]})";
    // Shows that the good action decodes by itself, so the library failures in the loop come from
    // its bad neighbour.
    ASSERT_TRUE(RecordedActions::decode(good));
    // In turn: an unknown step after a good one, an identifier in braces, one of the right length
    // (36 characters) that is no UUID, a missing name, missing steps and a name that is a number.
    // The braced form needs a check of its own, as QUuid::fromString() accepts it.
    for (const char* bad :
        {
            R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","name":"A","steps":[{"sceneDetect":{}},{"x":{}}]})",
            R"({"id":"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}","name":"A","steps":[]})",
            R"({"id":"not-a-uuid-at-all-but-thirty-six-chr","name":"A","steps":[]})",
            R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","steps":[]})",
            R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","name":"A"})",
            R"({"id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9","name":3,"steps":[]})",
        }) {
        EXPECT_FALSE(RecordedActions::decode(bad)) << bad;
        // The good action stands first, so a decoder that returned what it had read up to the
        // error would fail here.
        EXPECT_FALSE(RecordedActions::decodeLibrary(QByteArray("[") + good + "," + bad + "]")) << bad;
    }
    EXPECT_FALSE(RecordedActions::decodeLibrary(good)); // an object, not an array
}

TEST(RecordedAction, LabelsFollowTheCataloguesWithAFullStopInEveryRegion)
{
    // German writes a decimal comma, so a label formatted with the default locale would say "1,0
    // s". The object must stay alive until the labels in the loop are made.
    const test::LocaleSwitch german(QLocale(QLocale::German, QLocale::Germany));
    // Takes whichever preset comes first, so the row using it depends on no particular preset,
    // only on the library not being empty.
    const Preset& preset = Library::presets().front();
    // The audio catalogue the labels name catalogue effects from.
    FXSpec catalogued;
    // The code is what a step's kind carries after its prefix; the name is what the label must
    // show instead.
    catalogued.code = QStringLiteral("TNAM");
    catalogued.name = QStringLiteral("Catalogued");
    catalogued.category = QStringLiteral("Test");
    const AudioCatalog audio({catalogued}, {catalogued.category});
    // The strong-beat flag outranks the count: 1 and 4 give the same label when it is set. Without
    // it, 1 reads "every beat" and 4 "every 4 beats". An identifier that is not found is shown as
    // it stands, as with "nope", "no.such", "t.none" and "wobble", so a label never hides which
    // one was recorded. The threshold -45 is shown without decimals, while fade lengths have one:
    // 1 becomes "1.0 s".
    const struct {
        RecAction step;
        QString label;
    } cases[] = {
        {RecAction::BeatSync {1, true}, QStringLiteral("Beat Sync on strong beats")},
        {RecAction::BeatSync {4, true}, QStringLiteral("Beat Sync on strong beats")},
        {RecAction::BeatSync {1, false}, QStringLiteral("Beat Sync on every beat")},
        {RecAction::BeatSync {4, false}, QStringLiteral("Beat Sync every 4 beats")},
        {RecAction::SceneDetect {}, QStringLiteral("Scene Detect")},
        {RecAction::SilenceCut {-45}, QStringLiteral("Silence Cut (-45 dB)")},
        {RecAction::AutoEnhance {}, QStringLiteral("Auto Enhance")},
        {RecAction::AutoEdit {QStringLiteral("musicvideo")}, QStringLiteral("Auto Edit: Music Video")},
        {RecAction::AutoEdit {QStringLiteral("nope")}, QStringLiteral("Auto Edit: nope")},
        {RecAction::EffectOnAll {preset.id}, QStringLiteral("Effect on every clip: ") + preset.name},
        {RecAction::EffectOnAll {QStringLiteral("no.such")}, QStringLiteral("Effect on every clip: no.such")},
        {RecAction::TransitionOnAllCuts {QStringLiteral("t.cross-dissolve"), 2},
            QStringLiteral("Transition on every cut: Cross Dissolve")},
        {RecAction::TransitionOnAllCuts {QStringLiteral("t.none"), 2},
            QStringLiteral("Transition on every cut: t.none")},
        {RecAction::Title {QStringLiteral("Big"), QStringLiteral("HELLO"), true},
            QStringLiteral("Ending title (Big): HELLO")},
        {RecAction::Title {QStringLiteral("Big"), QString(), false}, QStringLiteral("Opening title (Big): ")},
        {RecAction::NormalizeAll {QStringLiteral("x")}, QStringLiteral("Normalize all: x")},
        {RecAction::AudioFXOnAll {QStringLiteral("eq"), {}},
            QStringLiteral("Audio effect on every clip: ") + name(AudioFXKind::eq)},
        {RecAction::AudioFXOnAll {QStringLiteral("harmonvale:ZZZZ"), {}},
            QStringLiteral("Audio effect on every clip: harmonvale:ZZZZ")},
        {RecAction::AudioFXOnAll {QStringLiteral("harmonvale:") + catalogued.code, {}},
            QStringLiteral("Audio effect on every clip: Catalogued")},
        {RecAction::AudioFXOnAll {QStringLiteral("wobble"), {}},
            QStringLiteral("Audio effect on every clip: wobble")},
        {RecAction::DetachAllAudio {}, QStringLiteral("Separate all video sound")},
        {RecAction::FadeEnds {1}, QStringLiteral("Fade in and out (1.0 s)")},
        {RecAction::FadeEnds {2.5}, QStringLiteral("Fade in and out (2.5 s)")},
        {RecAction::QuickOnAll {QStringLiteral("fadeIn")}, QStringLiteral("Fade in every clip")},
        {RecAction::QuickOnAll {QStringLiteral("fadeOut")}, QStringLiteral("Fade out every clip")},
        {RecAction::QuickOnAll {QStringLiteral("pictureInPicture")},
            QStringLiteral("Picture-in-picture on every clip")},
        {RecAction::QuickOnAll {QStringLiteral("spin")}, QStringLiteral("Quick spin on every clip")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.step.label(audio), c.label);
}

TEST(RecordedAction, StepsAreEqualByCaseAndEveryField)
{
    // Both sides are built separately, so equality has to come from the contents, down to the
    // parameter map.
    EXPECT_EQ(RecAction(RecAction::AudioFXOnAll {QStringLiteral("eq"), {{QStringLiteral("a"), 1}}}),
        RecAction(RecAction::AudioFXOnAll {QStringLiteral("eq"), {{QStringLiteral("a"), 1}}}));
    // Only a parameter's value differs, 1 against 2, so comparing the kind and the keys alone
    // would not be enough.
    EXPECT_NE(RecAction(RecAction::AudioFXOnAll {QStringLiteral("eq"), {{QStringLiteral("a"), 1}}}),
        RecAction(RecAction::AudioFXOnAll {QStringLiteral("eq"), {{QStringLiteral("a"), 2}}}));
    // Neither step has fields to compare, so the case itself must tell them apart.
    EXPECT_NE(RecAction(RecAction::SceneDetect {}), RecAction(RecAction::AutoEnhance {}));
}

} // namespace
} // namespace tx
