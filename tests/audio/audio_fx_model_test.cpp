/*
 * Checks the data behind audio effects without running any sound: parameter tables, fallbacks for
 * absent values, preset and loudness texts, the JSON form and lookups in a catalogue. Tests build
 * an AudioFX with makeAudioFX or makeHarmonvaleFX, alter its params map, and read it back through
 * v, displayName or effectDefs, which take the catalogue as an argument. Expected values for
 * catalogue effects, such as 50 for mix, therefore rest on the entries of test::testCatalog(),
 * while AValueAnswersByItself builds a catalogue of its own.
 */
#include "audio/audio_fx_values.h"
#include "audio/loudness_target.h"
#include "model/document_json.h"
#include "test_catalog.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(AudioFXModel, NewEqualiserHasTwentyFourParametersFromTheBandTable)
{
    // The 24 keys are hp and lp, eight f, eight g and six q: 2 + 8 + 8 + 6.
    const AudioFX fx = makeAudioFX(AudioFXKind::eq);
    EXPECT_EQ(fx.params.size(), 24);
    EXPECT_EQ(fx.params.value("hp"), 0);
    EXPECT_EQ(fx.params.value("lp"), 20);
    const QList<double> freqs {80, 160, 400, 1000, 2500, 5000, 10000, 12000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fx.params.value(QStringLiteral("f%1").arg(i)), freqs[i]);
        EXPECT_EQ(fx.params.value(QStringLiteral("g%1").arg(i)), 0);
        // The expected side is false for i = 0 and i = 7, so the loop also proves that q0 and q7
        // are absent, not merely zero.
        EXPECT_EQ(fx.params.contains(QStringLiteral("q%1").arg(i)), i >= 1 && i <= 6) << i;
    }
    // Unlike the params map, which is ordered by key, the definitions keep a fixed order that
    // these indices pin down.
    const auto s = effectDefs(AudioFXKind::eq);
    ASSERT_EQ(s.size(), 24u);
    EXPECT_EQ(s[0].label, "Low cut (Hz)");
    EXPECT_EQ(s[2].key, "f0");
    EXPECT_EQ(s[2].label, "Low shelf freq");
    EXPECT_EQ(s[6].label, "Low width (Q)");
    EXPECT_TRUE(fx.enabled);
    EXPECT_FALSE(fx.harmonvale);
}

TEST(AudioFXModel, PresetKeysOutsideTheKindAreDropped)
{
    const AudioFX fx = makeAudioFX(AudioFXKind::compressor, {{"threshold", -30}, {"bogus", 7}});
    // A QMap returns its keys in ascending order, so the expected list is alphabetical. It also
    // shows that a preset naming one key still yields the full set for the kind.
    EXPECT_EQ(fx.params.keys(), (QStringList {"attack", "knee", "makeup", "ratio", "release", "threshold"}));
    EXPECT_EQ(fx.params.value("threshold"), -30);
    EXPECT_EQ(fx.params.value("ratio"), 3);
    // Each effect gets an id of its own, even for the same kind.
    EXPECT_NE(makeAudioFX(AudioFXKind::compressor).id, fx.id);
}

TEST(AudioFXModel, ValuesFallBackToDefaultsThenZero)
{
    const AudioCatalog& catalog = *test::testCatalog();
    AudioFX fx = makeAudioFX(AudioFXKind::eq);
    // With the map emptied, each read below has to come from the defaults or end at 0, until g2 is
    // stored again.
    fx.params.clear();
    EXPECT_EQ(v(fx, "f3", catalog), 1000);
    EXPECT_EQ(v(fx, "q2", catalog), 1);
    EXPECT_EQ(v(fx, "q0", catalog), 0); // band 0 is a shelf
    EXPECT_EQ(v(fx, "nothing", catalog), 0);
    fx.params["g2"] = 4.5;
    EXPECT_EQ(v(fx, "g2", catalog), 4.5);
}

TEST(AudioFXModel, KindTablesAndPresets)
{
    EXPECT_EQ(allAudioFXKinds().size(), 11);
    EXPECT_EQ(name(AudioFXKind::delay), "Delay / Echo");
    EXPECT_EQ(icon(AudioFXKind::gate), "door.left.hand.closed");
    const auto& hum = presets(AudioFXKind::hum);
    ASSERT_EQ(hum.size(), 2);
    EXPECT_EQ(hum[0].first, QString::fromUtf8("60 Hz (USA, Canada\u2026)"));
    EXPECT_EQ(presets(AudioFXKind::limiter)[2].first, "Broadcast (-2 dB)");
    EXPECT_EQ(presets(AudioFXKind::eq).size(), 11);
    EXPECT_TRUE(presets(AudioFXKind::harmonvale).isEmpty());
    // Presets are picked by position, so reordering the table breaks this test. Index 7 must
    // replace the default lp of 20 with 3.4.
    const AudioFX tel = makeAudioFX(AudioFXKind::eq, presets(AudioFXKind::eq)[7].second);
    EXPECT_EQ(tel.params.value("lp"), 3.4);
    EXPECT_EQ(tel.params.value("q3"), 0.8);
    EXPECT_EQ(effectDefs(AudioFXKind::delay)[2].label, std::string("Tone (darker \u2190\u2192 brighter)"));
}

TEST(AudioFXModel, LoudnessTargetsUseTheUnicodeMinus)
{
    EXPECT_EQ(rawValue(LoudnessTarget::youtube), QString::fromUtf8("YouTube / Spotify (\u221214 LUFS)"));
    EXPECT_EQ(rawValue(LoudnessTarget::peak), QString::fromUtf8("Peak to \u22121 dB"));
    EXPECT_FALSE(lufs(LoudnessTarget::peak));
    EXPECT_EQ(lufs(LoudnessTarget::youtube), -14);
    EXPECT_EQ(lufs(LoudnessTarget::podcast), -16);
    EXPECT_EQ(lufs(LoudnessTarget::broadcast), -23);
    // The display text doubles as the stored key, so each target must be found again from its
    // exact text.
    for (LoudnessTarget t : allLoudnessTargets())
        EXPECT_EQ(loudnessTargetFromRaw(rawValue(t)), t);
    EXPECT_FALSE(loudnessTargetFromRaw("Peak to -1 dB")); // ASCII hyphen is another text
}

TEST(AudioFXModel, JsonRoundTripAndUnknownKind)
{
    AudioFX fx = makeAudioFX(AudioFXKind::reverb, {{"size", 0.9}});
    // Set away from the default true, so that a reader that skipped the field would make the
    // comparison below fail.
    fx.enabled = false;
    AudioFX back;
    fromJson(toJson(fx), back);
    EXPECT_EQ(back, fx);

    Json j = toJson(fx);
    EXPECT_FALSE(j.contains("harmonvale"));
    // A kind that is not known is an error for the reader, which does not fall back to some other
    // kind.
    j["kind"] = "flanger";
    AudioFX bad;
    EXPECT_THROW(fromJson(j, bad), JsonError);
}

TEST(AudioFXModel, MissingCatalogueEffectShowsItselfAndKeepsItsValues)
{
    const AudioCatalog& catalog = *test::testCatalog();
    // An effect of this kind with no code set has no table to take parameters from, and its name
    // shows a question mark in place of the code.
    AudioFX fx = makeAudioFX(AudioFXKind::harmonvale);
    EXPECT_TRUE(fx.params.isEmpty());
    EXPECT_EQ(displayName(fx, catalog), "Missing effect (?)");
    EXPECT_EQ(displayIcon(fx, catalog), "dial.medium");
    EXPECT_EQ(displayBlurb(fx, catalog),
        "This effect isn't in this version of Tavrix. It passes the sound through untouched.");
    fx.harmonvale = "ZZZZ";
    // The value has no definition to belong to, yet v returns it because stored values come first.
    // Only y, neither stored nor defined, reads as 0.
    fx.params["x"] = 2;
    EXPECT_EQ(displayName(fx, catalog), "Missing effect (ZZZZ)");
    EXPECT_EQ(v(fx, "x", catalog), 2);
    EXPECT_EQ(v(fx, "y", catalog), 0);
    EXPECT_TRUE(effectDefs(fx, catalog).empty());
    EXPECT_TRUE(presetList(fx, catalog).isEmpty());
    EXPECT_TRUE(defaults(fx, catalog).isEmpty());
}

TEST(AudioFXModel, CatalogueEffectReadsItsSpec)
{
    const AudioCatalog& catalog = *test::testCatalog();
    const FXSpec* effectDef = catalog.effectDef(QStringLiteral("TREC"));
    ASSERT_TRUE(effectDef);
    EXPECT_EQ(effectDef->name, "Recorder"); // the first entry wins over a later duplicate code

    // Only gain is given, so mix and mode are filled in from the defaults in the spec.
    const auto params = harmonvaleParams(*effectDef, {{"gain", 0.5}});
    EXPECT_EQ(params.value("gain"), 0.5);
    EXPECT_EQ(params.value("mix"), 50);
    EXPECT_EQ(params.value("mode"), 1);

    // The spec has no parameter called none, so that value is dropped and three remain.
    AudioFX fx = makeHarmonvaleFX(*effectDef, {{"gain", -6}, {"mix", 10}, {"mode", 2}, {"none", 99}});
    EXPECT_EQ(fx.kind, AudioFXKind::harmonvale);
    EXPECT_EQ(fx.harmonvale, "TREC");
    EXPECT_EQ(fx.params.size(), 3);
    EXPECT_EQ(fx.params.value("gain"), -6);
    // Once the stored 10 is gone, v finds the default of 50 through the effect's code in the
    // catalogue.
    fx.params.remove("mix");
    EXPECT_EQ(v(fx, "mix", catalog), 50);
    EXPECT_EQ(displayName(fx, catalog), "Recorder");
    EXPECT_EQ(displayIcon(fx, catalog), "waveform.path.badge.minus");
    EXPECT_EQ(displayBlurb(fx, catalog), "Notes what it gets. From Harmonvale Pro 3.5 (Dynamics).");

    const auto s = effectDefs(fx, catalog);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].unit, "dB");
    EXPECT_FALSE(s[0].log); // a log control needs a positive minimum
    EXPECT_EQ(s[1].unit, "%");
    EXPECT_EQ(s[2].choices, (std::vector<std::string> {"A", "B", "C"}));
    // A choice is stored as its index, so three choices run from 0 to 2.
    EXPECT_EQ(s[2].max, 2);

    const auto list = presetList(fx, catalog);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].second.value("gain"), 6);
    EXPECT_EQ(list[0].second.value("mode"), 1); // short preset: the rest at defaults
    EXPECT_EQ(defaults(fx, catalog).value("mix"), 50);

    AudioFX vocal = makeHarmonvaleFX(*catalog.effectDef(QStringLiteral("TVOC")));
    EXPECT_EQ(displayIcon(vocal, catalog), "music.mic");
    // This code has an entry, yet it shows the same icon as an effect that the catalogue lacks.
    AudioFX odd = makeHarmonvaleFX(*catalog.effectDef(QStringLiteral("TODD")));
    EXPECT_EQ(displayIcon(odd, catalog), "dial.medium");
}

// A catalogue is a value: built apart from the catalogue effects, it answers by itself, and the
// effects keep answering from the catalogue they were made on.
TEST(FXCatalogue, AValueAnswersByItself)
{
    const HVFX effects(test::testCatalog());
    FXSpec first;
    first.code = QStringLiteral("AAAA");
    first.name = QStringLiteral("First");
    first.category = QStringLiteral("Dynamics");
    FXSpec again = first;
    again.name = QStringLiteral("Again");
    FXSpec unlisted;
    unlisted.code = QStringLiteral("BBBB");
    unlisted.category = QStringLiteral("Unlisted");
    // The second list decides which categories are grouped. EQ is listed but has no entries, and
    // Unlisted has an entry but is not listed, so Dynamics is the one group left.
    const AudioCatalog catalog({first, again, unlisted}, {QStringLiteral("EQ"), QStringLiteral("Dynamics")});

    ASSERT_TRUE(catalog.effectDef(QStringLiteral("AAAA")));
    EXPECT_EQ(catalog.effectDef(QStringLiteral("AAAA"))->name, "First");
    EXPECT_TRUE(catalog.effectDef(QStringLiteral("BBBB")));
    EXPECT_EQ(catalog.effectDef(QStringLiteral("TREC")), nullptr) << "the effects' entries are not its own";
    EXPECT_EQ(catalog.effectDef(std::nullopt), nullptr);
    const auto groups = catalog.byCategory();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].first, "Dynamics");
    // Both entries with the code AAAA stay in the group; the first wins only when looking up by
    // code.
    EXPECT_EQ(groups[0].second.size(), 2);
    EXPECT_TRUE(AudioCatalog().byCategory().isEmpty());
    EXPECT_EQ(AudioCatalog().effectDef(QStringLiteral("AAAA")), nullptr);

    EXPECT_EQ(effects.catalog().effectDef(QStringLiteral("AAAA")), nullptr);
    EXPECT_TRUE(effects.catalog().effectDef(QStringLiteral("TREC")));
    EXPECT_TRUE(HVFX().catalog().all().isEmpty()) << "made on no catalogue: an empty one";
}

TEST(FXCatalogue, LookupsAndFactories)
{
    const AudioCatalog& catalog = *test::testCatalog();
    EXPECT_EQ(catalog.effectDef(std::nullopt), nullptr);
    EXPECT_EQ(catalog.effectDef(QStringLiteral("NOPE")), nullptr);
    const auto groups = catalog.byCategory();
    ASSERT_EQ(groups.size(), 2); // no empty category, the unlisted one left out
    EXPECT_EQ(groups[0].first, "Dynamics");
    EXPECT_EQ(groups[0].second.size(), 2);
    EXPECT_EQ(groups[1].first, HVFX::cantrelleCategory);

    // Characters are packed with the first in the highest byte: A is 0x41, so AB gives 0x4142
    // without padding, and a fifth character is ignored.
    EXPECT_EQ(fourCC("ABCD"), 0x41424344u);
    EXPECT_EQ(fourCC("AB"), 0x4142u);
    EXPECT_EQ(fourCC(""), 0u);
    EXPECT_EQ(fourCC("ABCDE"), 0x41424344u);

    const ParamDescriptor q = FXParams::q("q", "Q", 1);
    EXPECT_EQ(q.min, 0.2f);
    EXPECT_TRUE(q.log);
    const ParamDescriptor t = FXParams::toggle("on", "On", true);
    // A toggle keeps its default as a number, with true as 1.
    EXPECT_EQ(t.def, 1);
    EXPECT_EQ(t.control, ParamDescriptor::Control::toggle);
    EXPECT_EQ(t.unitTag, ParamDescriptor::boolean);
    EXPECT_EQ(FXParams::hz("f", "F", 20, 200, 50).unit, "Hz");
}

} // namespace
} // namespace tx
