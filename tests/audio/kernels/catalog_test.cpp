/*
 * Guards the effect catalogue as data: the order of its codes, the uniqueness and grouping of its
 * rows, and preset values that fit the parameters they name. Lookups by number and by name must
 * lead to the same stored entries, and the shared catalogue handed to HVFX must carry the same
 * rows. Codes are persisted, so a failure in the order test concerns saved data as well as
 * display.
 */
#include "audio/hvfx.h"
#include "audio/kernels/kalmora_fx.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <cmath>
#include <string>

namespace tx {
namespace {

// The persisted codes in index order.
const char* const indexCodes[] = {"sbhx", "mxmz", "trns", "exct", "tape", "tube", "fetc", "opto", "dess",
    "imgr", "dblr", "rvrb", "echo", "sp12", "zmrf", "chrs", "ptch", "veq1", "gate", "scmp", "dist", "peq8",
    "sdly", "conv", "cbtn", "harm", "fmnt", "vrid", "vstr", "tbox", "dbrt", "popf", "vsmo", "mclk", "prox",
    "pn3d", "orb8", "sprg", "shim", "ppdl", "flng", "phsr", "trem", "rots", "awah", "glue", "mbcp", "sclp",
    "djkl", "vinl", "tstp", "nred", "hum1", "cptp", "viso", "chst", "rsnt", "sveq", "vasi", "micm", "vmor",
    "ethr", "vspc"};

TEST(Catalogue, IndexOrderAndGroups)
{
    const QList<FXSpec>& all = KalmoraFX::all();
    // Stops the test on a size mismatch, since the loop below would otherwise read past the end of
    // indexCodes.
    ASSERT_EQ(all.size(), qsizetype(std::size(indexCodes)));
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].code, QLatin1String(indexCodes[i])) << "row " << i + 1;
    // The vocal tools close the index.
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].cantrelle, i >= 53) << "row " << i + 1;
    // The count has to agree with the flags checked row by row above.
    EXPECT_EQ(KalmoraFX::cantrelleCount(), 10);
}

TEST(Catalogue, RowsAreUniqueAndCategorised)
{
    const QStringList& cats = KalmoraFX::categories();
    ASSERT_EQ(cats.size(), 13);
    EXPECT_EQ(cats.last(), QStringLiteral("Cantrelle"));
    QSet<QString> codes, names;
    for (const FXSpec& s : KalmoraFX::all()) {
        codes.insert(s.code);
        names.insert(s.name);
        EXPECT_TRUE(cats.contains(s.category)) << s.name.toStdString();
        EXPECT_EQ(s.cantrelle, s.category == KalmoraFX::cantrelleCategory) << s.name.toStdString();
        // Counted in UTF-8 bytes, because a code is packed into a 32-bit number with one byte per
        // character.
        EXPECT_EQ(s.code.toUtf8().size(), 4);
        // An entry has a kernel maker exactly when it has parameters; one without the other fails.
        EXPECT_EQ(bool(s.make), !s.params.empty()) << s.code.toStdString();
    }
    // Sets drop duplicates, so a size equal to the row count proves that no code or name repeats.
    EXPECT_EQ(codes.size(), KalmoraFX::all().size());
    EXPECT_EQ(names.size(), KalmoraFX::all().size());
    EXPECT_EQ(KalmoraFX::keys().size(), 12);
    EXPECT_EQ(KalmoraFX::keys()[1], QStringLiteral("C#"));
    EXPECT_EQ(KalmoraFX::cantrelleCategory, QStringLiteral("Cantrelle"));
    EXPECT_EQ(KalmoraFX::tempo().value(), 120);
    EXPECT_EQ(KalmoraFX::manufacturer(), 0x4B616C7Au);
}

// A preset names its values by key: every key is a parameter of its entry, every value lies in the
// parameter's range, and a choice or switch gets one of its values. The one value outside its range
// is stored as the preset has always given it; the kernel plays it at the bound.
TEST(Catalogue, PresetsNameParametersOfTheirEntryWithinRange)
{
    struct OutOfRange {
        const char* code;
        const char* preset;
        const char* key;
        double value;
    };
    const OutOfRange outOfRange[] = {{"rsnt", "Boxy Mids", "hi", 1500}};
    // Confirms that the listed exception still exists with exactly this value, so an exemption
    // cannot outlive the preset it was made for.
    for (const OutOfRange& o : outOfRange) {
        const FXSpec* s = KalmoraFX::effectDef(fourCC(QLatin1String(o.code)));
        ASSERT_NE(s, nullptr);
        const auto preset = std::find_if(s->presets.begin(), s->presets.end(),
            [&](const FXPreset& p) { return p.name == QLatin1String(o.preset); });
        ASSERT_NE(preset, s->presets.end()) << o.code << " " << o.preset;
        EXPECT_EQ(preset->values.at(o.key), o.value);
    }
    // Lifts just the range check for a listed value; the key must still exist, and the
    // whole-number rule below still applies.
    const auto exempt = [&](const FXSpec& s, const FXPreset& preset, const std::string& key) {
        return std::any_of(std::begin(outOfRange), std::end(outOfRange), [&](const OutOfRange& o) {
            return s.code == QLatin1String(o.code) && preset.name == QLatin1String(o.preset) && key == o.key;
        });
    };
    for (const FXSpec& s : KalmoraFX::all()) {
        // Started afresh for each entry: preset names must be unique within one effect, while
        // different effects may share a name.
        QSet<QString> names;
        for (const FXPreset& preset : s.presets) {
            const std::string where = s.code.toStdString() + " \"" + preset.name.toStdString() + "\"";
            EXPECT_FALSE(preset.name.isEmpty()) << where;
            EXPECT_FALSE(names.contains(preset.name)) << where << " twice";
            names.insert(preset.name);
            EXPECT_FALSE(preset.values.empty()) << where;
            for (const auto& [key, value] : preset.values) {
                const ParamDescriptor* p = findParam(s.params, key);
                // Ends the test here, as the checks that follow dereference p.
                ASSERT_NE(p, nullptr) << where << " names " << key;
                if (!exempt(s, preset, key)) {
                    EXPECT_GE(value, p->min) << where << " " << key;
                    EXPECT_LE(value, p->max) << where << " " << key;
                }
                // Choices and switches are stored as floating-point numbers but select by index,
                // so a fraction such as 1.5 would name no option.
                if (p->control != ParamDescriptor::Control::continuous) {
                    EXPECT_EQ(value, std::round(value)) << where << " " << key;
                }
            }
        }
    }
}

TEST(Catalogue, Lookups)
{
    // The first character takes the highest byte: s, b, h, x are 0x73, 0x62, 0x68, 0x78, and
    // 0x73626878 is 1935829112.
    ASSERT_EQ(fourCC(QStringLiteral("sbhx")), 1935829112u);
    const FXSpec* sub = KalmoraFX::effectDef(1935829112u);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->name, QStringLiteral("Sub Harmonics"));
    // Zero and unknown codes give null, so callers have to check before using the entry.
    EXPECT_EQ(KalmoraFX::effectDef(0), nullptr);
    EXPECT_EQ(KalmoraFX::effectDef(fourCC(QStringLiteral("zzzz"))), nullptr);

    const FXSpec* gate = KalmoraFX::specNamed(QStringLiteral("Noise Gate"));
    ASSERT_NE(gate, nullptr);
    // Compares addresses: the lookup returns the stored entry itself, not a copy. Index 18 is the
    // row with the code "gate".
    EXPECT_EQ(gate, &KalmoraFX::all()[18]);
    // Names match by exact case.
    EXPECT_EQ(KalmoraFX::specNamed(QStringLiteral("noise gate")), nullptr);
}

TEST(Catalogue, HandedToTheCatalogueEffects)
{
    // Two calls have to return the same shared pointer, so the catalogue is not rebuilt each time.
    ASSERT_EQ(KalmoraFX::catalog(), KalmoraFX::catalog()) << "made once";
    EXPECT_EQ(KalmoraFX::catalog()->all().size(), KalmoraFX::all().size());
    const HVFX effects(KalmoraFX::catalog());
    // The effects object refers to the catalogue it was given and does not copy it.
    EXPECT_EQ(&effects.catalog(), KalmoraFX::catalog().get());
    const FXSpec* hum = effects.catalog().effectDef(QStringLiteral("hum1"));
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->name, QStringLiteral("Hum Remover"));
    const auto grouped = effects.catalog().byCategory();
    // first() and last() below need a list that is not empty.
    ASSERT_FALSE(grouped.isEmpty());
    EXPECT_EQ(grouped.first().first, QStringLiteral("Vocal"));
    EXPECT_EQ(grouped.last().first, QStringLiteral("Cantrelle"));
    // The same ten entries that cantrelleCount() reports, here reached through the grouping.
    EXPECT_EQ(grouped.last().second.size(), 10);
}

} // namespace
} // namespace tx
