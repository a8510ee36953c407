#include "audio/hvfx.h"
#include "audio/kernels/fx_catalog35.h"
#include "audio/kernels/fx_catalog_cantrelle.h"
#include "audio/kernels/kalmora_fx.h"

#include <gtest/gtest.h>

#include <QSet>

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
    ASSERT_EQ(all.size(), qsizetype(std::size(indexCodes)));
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].code, QLatin1String(indexCodes[i])) << "row " << i + 1;
    const auto codes = [](const QList<FXSpec>& list) {
        QStringList out;
        for (const FXSpec& s : list)
            out.append(s.code);
        return out;
    };
    EXPECT_EQ(codes(KalmoraFX::core()), codes(all.mid(0, 24)));
    EXPECT_EQ(codes(FXCatalog35::effectDefs()), codes(all.mid(24, 29)));
    EXPECT_EQ(codes(FXCatalogCantrelle::effectDefs()), codes(all.mid(53)));
    EXPECT_EQ(FXCatalog35::vocal().first().code, QStringLiteral("cbtn"));
    EXPECT_EQ(FXCatalog35::repair().last().code, QStringLiteral("hum1"));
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
        EXPECT_EQ(s.code.toUtf8().size(), 4);
        EXPECT_EQ(bool(s.make), !s.params.isEmpty()) << s.code.toStdString();
    }
    EXPECT_EQ(codes.size(), KalmoraFX::all().size());
    EXPECT_EQ(names.size(), KalmoraFX::all().size());
    EXPECT_EQ(KalmoraFX::keys().size(), 12);
    EXPECT_EQ(KalmoraFX::keys()[1], QStringLiteral("C#"));
    EXPECT_EQ(FXCatalogCantrelle::cat(), QStringLiteral("Cantrelle"));
    EXPECT_EQ(KalmoraFX::tempo().value(), 120);
    EXPECT_EQ(KalmoraFX::manufacturer(), 0x4B616C7Au);
}

TEST(Catalogue, Lookups)
{
    ASSERT_EQ(fourCC(QStringLiteral("sbhx")), 1935829112u);
    const FXSpec* sub = KalmoraFX::effectDef(1935829112u);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->name, QStringLiteral("Sub Harmonics"));
    EXPECT_EQ(KalmoraFX::effectDef(0), nullptr);
    EXPECT_EQ(KalmoraFX::effectDef(fourCC(QStringLiteral("zzzz"))), nullptr);

    const FXSpec* gate = KalmoraFX::specNamed(QStringLiteral("Noise Gate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate, &KalmoraFX::all()[18]);
    EXPECT_EQ(KalmoraFX::specNamed(QStringLiteral("noise gate")), nullptr);
}

TEST(Catalogue, InstalledIntoTheEffectIndex)
{
    KalmoraFX::install();
    EXPECT_FALSE(KalmoraFX::install());
    const FXSpec* hum = HVFX::effectDef(QStringLiteral("hum1"));
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->name, QStringLiteral("Hum Remover"));
    const auto grouped = HVFX::byCategory();
    ASSERT_FALSE(grouped.isEmpty());
    EXPECT_EQ(grouped.first().first, QStringLiteral("Vocal"));
    EXPECT_EQ(grouped.last().first, QStringLiteral("Cantrelle"));
    EXPECT_EQ(grouped.last().second.size(), 10);
}

} // namespace
} // namespace tx
