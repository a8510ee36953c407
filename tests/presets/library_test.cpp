/*
 * Checks the preset catalogue from its identifiers to the effect instances a preset makes. The
 * catalogue is read through Library, by identifier, as one list or by category, and is held
 * against what the builder functions give when run alone, against the engines' declared parameters
 * and against fixed numbers. The tests of identifiers, of clashing names and of filled defaults
 * use hand-made input instead, so a change to the catalogue's contents does not touch them.
 * Lookups go through two small helpers that turn a missing entry into a failed check.
 */
#include "effects/engines.h"
#include "presets/catalogue/builders.h"
#include "presets/library.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <iterator>
#include <map>

namespace tx {
namespace {

// The identifier is read as UTF-8 because some hold signs such as × and °. An unknown one records
// a failure and gives an empty preset, so the returned reference can still be bound.
const Preset& preset(const char* id)
{
    const Preset* p = Library::find(QString::fromUtf8(id));
    EXPECT_NE(p, nullptr) << id;
    // Static, so that the reference handed back outlives this call.
    static const Preset none;
    return p ? *p : none;
}

// A missing layer or key gives NaN, which equals no number, so an exact comparison fails. Giving 0
// instead would let the cases that expect 0 pass without the key being there.
double value(const char* id, size_t layer, const char* key)
{
    const Preset& p = preset(id);
    if (layer >= p.layers.size())
        return std::nan("");
    const auto it = p.layers[layer].params.find(key);
    return it == p.layers[layer].params.end() ? std::nan("") : it->second;
}

// Runs one builder alone and gives its presets.
std::vector<Preset> builderOutput(void (*part)(Library::Builder&))
{
    Library::Builder b;
    part(b);
    return b.take();
}

// The catalogue is the builders' presets in the order they run, then the look tools': a builder
// adds at least one preset, and a preset lies where its builder put it. (What each preset holds is
// pinned by the golden dump, tests/presets/data/catalogue.jsonl.)
TEST(PresetLibrary, TheCatalogueIsEveryBuildersPresetsInTheirOrder)
{
    // This order is the expected catalogue order, so a new builder must stand here at the place
    // where the library runs it.
    void (*const parts[])(Library::Builder&)
        = {Catalogue::colourLooks, Catalogue::duotonesAndBlurs, Catalogue::distortionsAndGlitches,
            Catalogue::motionPrintAndTints, Catalogue::filmStocks, Catalogue::lightAndTones,
            Catalogue::cameraAndCinema, Catalogue::weatherAndScopes, Catalogue::adjustPresets};
    const std::vector<Preset>& all = Library::presets();
    // Runs on across the builders and is not reset: if the first adds 3 presets, the second is
    // compared from index 3.
    size_t at = 0;
    for (size_t part = 0; part < std::size(parts); ++part) {
        const std::vector<Preset> out = builderOutput(parts[part]);
        ASSERT_FALSE(out.empty()) << "builder " << part << " adds no preset";
        for (const Preset& p : out) {
            // Stops the test before all[at] is read out of range.
            ASSERT_LT(at, all.size()) << "builder " << part << " runs past the catalogue";
            // Name, category and layers are compared one by one because == on presets looks at the
            // identifier alone and would miss a changed layer.
            EXPECT_EQ(all[at].name, p.name) << "builder " << part << ", preset " << at;
            EXPECT_EQ(all[at].category, p.category) << all[at].id.toStdString();
            EXPECT_EQ(all[at].layers, p.layers) << all[at].id.toStdString();
            ++at;
        }
    }
    // The look tools' presets come last.
    Library::Builder looks;
    // These presets are registered through an adder instead of being a builder function, so they
    // can't stand in the table above and are read from the builder's output.
    Catalogue::registerLookPresets(looks.adder());
    for (const Preset& p : looks.out()) {
        ASSERT_LT(at, all.size()) << "the look presets run past the catalogue";
        EXPECT_EQ(all[at].name, p.name) << "look preset " << at;
        EXPECT_EQ(all[at].category, p.category) << all[at].id.toStdString();
        ++at;
    }
    // Each position below at has been matched by now, so a larger catalogue means extra presets at
    // its end.
    EXPECT_EQ(at, all.size()) << "presets no builder made";
}

// Every category is listed once, in the order of its first preset, and holds exactly the presets
// that name it, in catalogue order; none is empty, and every preset lies in one.
TEST(PresetLibrary, CategoriesHoldTheirPresetsInOrderOfFirstAppearance)
{
    // The expected grouping is worked out again from the flat list, independently of what the
    // library stores for its categories.
    QStringList firstSeen;
    std::map<QString, std::vector<const Preset*>> members;
    for (const Preset& p : Library::presets()) {
        EXPECT_FALSE(p.category.isEmpty()) << p.id.toStdString();
        if (!firstSeen.contains(p.category))
            firstSeen << p.category;
        members[p.category].push_back(&p);
    }
    EXPECT_EQ(Library::categories(), firstSeen);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(Library::byCategory().size(), size_t(firstSeen.size()));
    size_t total = 0;
    for (size_t i = 0; i < Library::byCategory().size(); ++i) {
        const Library::Category& c = Library::byCategory()[i];
        EXPECT_EQ(c.name, firstSeen[qsizetype(i)]);
        EXPECT_FALSE(c.presets.empty()) << c.name.toStdString();
        // This compares pointers: a category has to point at the very objects in the catalogue, in
        // the same order. Copies with equal contents would fail.
        EXPECT_EQ(c.presets, members[c.name]) << c.name.toStdString();
        total += c.presets.size();
    }
    EXPECT_EQ(total, Library::presets().size());
}

// Every identifier is its base form (no clash suffix), every engine exists (the look tools'
// engines once they are built) and every key is one its engine declares.
TEST(PresetLibrary, EveryLayerNamesAKnownEngineAndOnlyItsDeclaredKeys)
{
    // Engines that may be absent from the registry. A layer naming one of them passes without a
    // check of its keys; as soon as the engine can be found, its keys are checked like those of
    // other engines.
    const QSet<QString> lookEngines {"rt.skin", "rt.eyes", "rt.teeth", "rt.slim", "rt.makeup", "blurfill"};
    QSet<QString> ids;
    for (const Preset& p : Library::presets()) {
        EXPECT_EQ(p.id, presetIdentifier(p.category, p.name));
        // Different names can share a base form: "X 2" and "X-2" in one category both end in x-2.
        // The comparison above would accept both, so uniqueness needs its own check.
        EXPECT_FALSE(ids.contains(p.id)) << p.id.toStdString();
        ids.insert(p.id);
        EXPECT_FALSE(p.layers.empty()) << p.id.toStdString();
        for (const PresetLayer& layer : p.layers) {
            const Engine* engine = Engines::find(layer.engine);
            if (!engine) {
                EXPECT_TRUE(lookEngines.contains(QString::fromStdString(layer.engine))) << layer.engine;
                continue;
            }
            for (const auto& [key, v] : layer.params) {
                const ParamDescriptor* param = findParam(engine->params, key);
                ASSERT_NE(param, nullptr) << p.id.toStdString() << " " << layer.engine << "." << key;
                // Rendered as stored: no engine limits a preset's value.
                EXPECT_EQ(renderedValue(*param, v), v) << p.id.toStdString() << " " << key;
            }
        }
    }
}

// Values are compared exactly, with no tolerance. The expected numbers are written as products so
// that they go through the same double arithmetic; a table that rounds its values, or multiplies
// in another order, can differ in the last digit and fail.
TEST(PresetLibrary, ValuesAreTheExactDoubleProducts)
{
    struct Case {
        const char* id;
        size_t layer;
        const char* key;
        double expected;
    };
    // Zero is a real expectation here: lr of teal-shadows must be stored as 0, since a key left
    // out would read as NaN and fail.
    const Case cases[] = {
        {"blur.box-blur-subtle", 0, "r", 12 * 0.35},
        {"blur.gaussian-blur-medium", 0, "r", 10},
        {"blur.frosted-glass-extreme", 0, "r", 8 * 2.4},
        {"stylize.bloom-extreme", 0, "r", 28},
        {"stylize.bloom-strong", 0, "r", (1.6 + 0.3) * 14},
        {"motion.earthquake-subtle", 0, "rot", 0.35 * 1.5},
        {"distort.dent-subtle", 0, "s", 0.35 * -0.25},
        {"distort.black-hole-small", 0, "r", 0.15 * 0.5},
        {"cinema-grades.warm-matte-soft", 1, "white", 0.9733333333333334},
        {"cinema-grades.cool-washed-contrast", 1, "white", 0.9466666666666667},
        {"cinema-grades.neutral-clean-soft", 1, "white", 1},
        {"vignette.vignette-white", 0, "i", -1},
        {"color-wheels.teal-shadows", 0, "lb", 0.05},
        {"color-wheels.gold-highlights-strong", 0, "gb", -0.3},
        {"color-wheels.teal-shadows", 0, "lr", 0},
        {"motion.ken-burns-pull-out", 0, "amt", -0.02},
    };
    // Shows why the products are spelled out: in doubles 12 * 0.35 falls just below 4.2, so
    // writing 4.2 in the table would not match.
    EXPECT_EQ(12 * 0.35, 4.199999999999999);
    for (const Case& c : cases)
        EXPECT_EQ(value(c.id, c.layer, c.key), c.expected) << c.id << " " << c.key;
    EXPECT_EQ(value("film.letterbox-cinema-2.0", 0, "ratio"), 2);
}

// Spot checks of single entries. Parameters are read with at(), which throws on a missing key, so
// a value of 0 must really be stored. Layers are picked by position, which makes their order part
// of what is checked.
TEST(PresetLibrary, NamesAndLayersFollowTheirTables)
{
    // Multiplication and degree signs stay in names and identifiers.
    EXPECT_EQ(preset("kaleidoscope.video-wall-5×5").name, QString::fromUtf8("Video Wall 5×5"));
    EXPECT_EQ(preset("distort.video-wall-6×6").layers[0].params.at("n"), 6);
    EXPECT_EQ(preset("print.halftone-angle-0°").layers[0].params.at("a"), 0);
    // Of the two hyphens the first stands for a blank and the second is the minus sign, which
    // identifiers keep.
    EXPECT_EQ(preset("tints.hue-shift--150°").layers[0].params.at("deg"), -150);
    EXPECT_EQ(preset("tints.hue-shift-180°").layers[0].params.at("deg"), 180);
    // A shift of 0° has no preset, while the halftone angle 0° has one. This asks the library
    // directly because the helper would report the missing preset as a failure.
    EXPECT_EQ(Library::find(QString::fromUtf8("tints.hue-shift-0°")), nullptr);
    EXPECT_EQ(preset("exposure.gamma-1.25").layers[0].params.at("g"), 1.25);
    EXPECT_EQ(preset("stylize.posterize-7-levels").layers[0].params.at("lv"), 7);
    // Layer counts where a table row is extended.
    EXPECT_EQ(preset("film-stocks.holga-cinema").layers.size(), 6u);
    // One engine may appear twice in a preset, here at positions 1 and 5, so an engine's name does
    // not single out a layer.
    EXPECT_EQ(preset("film-stocks.holga-cinema").layers[1].engine, "vignette");
    EXPECT_EQ(preset("film-stocks.holga-cinema").layers[5].engine, "vignette");
    // Compares the whole layer, so a parameter added to it would fail as well.
    EXPECT_EQ(preset("film-stocks.cyanotype-cinema").layers[0], Catalogue::layer("mono"));
    EXPECT_EQ(preset("movie-genres.heist-teal-scope").layers[2].params.at("ratio"), 2);
    EXPECT_EQ(preset("movie-genres.heist-teal-scope").layers[3].params.at("ratio"), 2.39);
    // White glows keep hue 0 and lose their colour.
    EXPECT_EQ(preset("glow.white-glow").layers[0].params.at("sat"), 0);
    EXPECT_EQ(preset("glow.white-neon-edges").layers[1].params.at("amt"), 0);
    EXPECT_EQ(preset("glow.white-blaze").layers[0].params.at("sat"), 0);
    // The neon highlight names first but sets hi.
    const PresetLayer& neon = preset("neon.neon-pink-/-blue").layers[0];
    EXPECT_EQ(neon.params.at("hi"), 325);
    EXPECT_EQ(neon.params.at("sh"), 225);
    EXPECT_EQ(preset("stylize.8-bit-game").layers[1].params.at("lv"), 4);
    EXPECT_EQ(preset("stylize.16-bit-game").layers[1].params.at("lv"), 8);
    EXPECT_EQ(preset("glitch.rgb-split-shaky").layers[0].params.at("jitter"), 0.8);
    EXPECT_EQ(preset("glitch.rgb-split-extreme").layers[0].params.at("jitter"), 0);
    // Same name in two categories, two identifiers.
    EXPECT_NE(preset("color-looks.blood-moon").layers, preset("horror.blood-moon").layers);
    EXPECT_NE(preset("color-looks.underwater").layers, preset("looks.underwater").layers);
    // No motion blur at the extreme strength.
    for (const Preset& p : Library::presets()) {
        // Goes through the whole catalogue by name, so such a preset is found in whichever
        // category it turns up.
        if (p.name.startsWith(QStringLiteral("Motion Blur"))) {
            EXPECT_FALSE(p.name.endsWith(QStringLiteral("Extreme"))) << p.id.toStdString();
        }
    }
}

// Pins the names and their order. The single layer has no parameters, so an instance made from
// such a preset starts from the engine's defaults.
TEST(PresetLibrary, AdjustPresetsAreTheColourEnginesButPhotoStyle)
{
    const auto adjust = std::find_if(Library::byCategory().begin(), Library::byCategory().end(),
        [](const Library::Category& c) { return c.name == "Adjust"; });
    // The iterator is dereferenced below, so a missing category has to end the test here.
    ASSERT_NE(adjust, Library::byCategory().end());
    QStringList names;
    for (const Preset* p : adjust->presets) {
        names << p->name;
        ASSERT_EQ(p->layers.size(), 1u);
        EXPECT_TRUE(p->layers[0].params.empty());
    }
    EXPECT_EQ(names,
        (QStringList {"Exposure", "Brightness / Contrast / Saturation", "Vibrance", "Temperature & Tint",
            "Hue Rotate", "Gamma", "Lift / Gamma / Gain", "Split Tone", "Faded Film", "Contrast Curve",
            "Duotone", "Black & White", "Color Tint", "Selective Color", "Invert", "Thermal Vision"}));
}

// An identifier is the category, a dot and the name, in lower case, with one hyphen for each
// ordinary blank. Runs are not merged and ends are not trimmed: " lead and trail " becomes
// "-lead-and-trail-". Tabs, no-break spaces, slashes and signs stay, and letters outside ASCII are
// lowered too.
TEST(PresetIdentifier, LowerCasesAndTurnsOnlyOrdinaryBlanksIntoHyphens)
{
    struct Case {
        const char* category;
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {"Color Looks", "Teal & Orange", "color-looks.teal-&-orange"},
        {"Film Stocks", "Kodachrome 64", "film-stocks.kodachrome-64"},
        {"A", "two  blanks", "a.two--blanks"},
        {"A", " lead and trail ", "a.-lead-and-trail-"},
        {"A", "tab\there", "a.tab\there"},
        {"A", "nbsp\u00a0here", "a.nbsp\u00a0here"},
        {"Ä", "ÉCOLE Über", "ä.école-über"},
        {"A", "Hue +30°/x'y", "a.hue-+30°/x'y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presetIdentifier(QString::fromUtf8(c.category), QString::fromUtf8(c.name)),
            QString::fromUtf8(c.id))
            << c.name;
}

// "X 2" takes c.x-2 as its own base form and the first "X" takes c.x. The second "X" finds c.x and
// c.x-2 in use and gets c.x-3. The number goes on the base, so a suffix such as c.x-2-2 does not
// arise. Presets stay in the order they were added.
TEST(PresetBuilder, AClashingIdentifierGetsTheNextFreeNumberFromTheBase)
{
    Library::Builder b;
    b.add("C", "X 2", {});
    b.add("C", "X", {});
    b.add("C", "X", {});
    b.add("C", "Y", {});
    b.add("C", "Y", {});
    b.add("C", "Y", {});
    QStringList ids;
    for (const Preset& p : b.out())
        ids << p.id;
    EXPECT_EQ(ids, (QStringList {"c.x-2", "c.x", "c.x-3", "c.y", "c.y-2", "c.y-3"}));
    EXPECT_EQ(b.out()[0].name, "X 2");
    EXPECT_EQ(b.out()[0].category, "C");
}

// Three layers go in and two instances come out, in layer order, since the middle layer names no
// known engine. An instance holds exactly the parameters its engine declares: the preset's value
// where there is one, the default elsewhere.
TEST(PresetInstances, SkipUnknownEnginesFillDefaultsAndDropUndeclaredKeys)
{
    Preset p {"c.p", "P", "C",
        {Catalogue::layer("vignette", {{"i", -1}, {"bogus", 3}}),
            Catalogue::layer("no-such-engine", {{"x", 1}}), Catalogue::layer("thermal")}};
    const QList<EffectInstance> a = p.instances();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].engine, "vignette");
    EXPECT_EQ(a[1].engine, "thermal");
    const Engine* vignette = Engines::find("vignette");
    ASSERT_NE(vignette, nullptr);
    EXPECT_EQ(a[0].params.size(), qsizetype(vignette->params.size()));
    EXPECT_EQ(a[0].params.value("i").value, -1); // stored unclamped
    EXPECT_FALSE(a[0].params.contains("bogus"));
    for (const ParamDescriptor& d : vignette->params) {
        if (d.key != "i") {
            EXPECT_EQ(a[0].params.value(QString::fromStdString(d.key)).value, d.def) << d.key;
        }
    }
    for (const EffectInstance& e : a) {
        EXPECT_TRUE(e.enabled);
        // A preset has no mix of its own, so its instances start at full mix.
        EXPECT_EQ(e.mix, Keyframed(1.0));
        EXPECT_EQ(e.presetID, "c.p");
    }
    // A second call must give new instance identifiers, or applying a preset twice would put two
    // effects with one identity into a project.
    const QList<EffectInstance> b = p.instances();
    EXPECT_NE(a[0].id, b[0].id);
    EXPECT_NE(a[0].id, a[1].id);

    // Equal by identifier alone.
    Preset q {"c.p", "Other", "D", {}};
    EXPECT_EQ(p, q);
    // Equal objects must hash alike for hashed containers to find them, so both hash functions may
    // depend only on the identifier, as == does.
    EXPECT_EQ(qHash(p), qHash(q));
    EXPECT_EQ(std::hash<Preset>()(p), std::hash<Preset>()(q));
}

TEST(PresetInstances, RetouchPresetsKeepOnlyLayersWhoseEnginesExist)
{
    const QList<EffectInstance> soft = preset("retouch.soft-glow").instances();
    int blooms = 0;
    for (const EffectInstance& e : soft)
        blooms += e.engine == "bloom";
    EXPECT_EQ(blooms, 1);
    // Bloom always counts for one; rt.skin and rt.eyes add one each when their engines exist, so
    // the size lies between 1 and 3.
    EXPECT_EQ(soft.size(), 1 + (Engines::find("rt.skin") ? 1 : 0) + (Engines::find("rt.eyes") ? 1 : 0));
}

} // namespace
} // namespace tx
