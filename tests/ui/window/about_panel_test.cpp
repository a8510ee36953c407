// The About box names the third-party work the program comes with, each with its licence, and the
// folder where their licence texts and notices are installed.
#include "ui/window/about_panel.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(AboutPanel, TheCreditsNameTheThirdPartyWorkAndWhereItsNoticesAre)
{
    auto prefix = test::makeTempDir();
    const QString bin = prefix->filePath(QStringLiteral("bin"));
    const QString doc = prefix->filePath(QStringLiteral("share/doc/tavrix"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(doc));
    // Without its index the folder is not taken for the notices.
    EXPECT_EQ(AboutPanel::noticesFolder(bin), QString());
    QFile index(doc + QStringLiteral("/THIRD-PARTY-NOTICES.md"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    EXPECT_EQ(AboutPanel::noticesFolder(bin), QDir::cleanPath(doc));

    const struct {
        QString notices;
        QString where;
    } cases[] = {
        {AboutPanel::noticesFolder(bin), QDir::cleanPath(doc)},
        {QString(), QStringLiteral("share/doc/tavrix")},
    };
    for (const auto& c : cases) {
        const QString text = AboutPanel::creditsText(c.notices);
        for (const char* named : {"ONNX Runtime (MIT)", "sherpa-onnx (Apache-2.0)", "Moonshine model (MIT)",
                 "llama-tokenizer-js (MIT)", "Unbounded (SIL OFL 1.1)", "GNU GPL, version 3 or later"})
            EXPECT_TRUE(text.contains(QLatin1String(named))) << named;
        EXPECT_TRUE(text.contains(c.where)) << text.toStdString();
    }
}

} // namespace
} // namespace tx
