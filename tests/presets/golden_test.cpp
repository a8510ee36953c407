// The catalogue against its committed dump, so that no preset, name, layer or value changes by
// accident. After a deliberate change, regenerate the dump with TX_UPDATE_GOLDEN=1 and review the diff.
#include "presets/library.h"

#include <gtest/gtest.h>

#include <QFile>
#include <nlohmann/json.hpp>

namespace tx {
namespace {

// One line per preset: id, category, name and layers; keys sorted, numbers in their shortest
// round-trip form.
QByteArray dump(const std::vector<Preset>& presets)
{
    QByteArray out;
    for (const Preset& p : presets) {
        nlohmann::json layers = nlohmann::json::array();
        for (const PresetLayer& layer : p.layers) {
            nlohmann::json params = nlohmann::json::object();
            for (const auto& [key, value] : layer.params)
                params[key] = value;
            layers.push_back({{"engine", layer.engine}, {"params", params}});
        }
        const nlohmann::json line {{"id", p.id.toStdString()}, {"category", p.category.toStdString()},
            {"name", p.name.toStdString()}, {"layers", layers}};
        out += QByteArray::fromStdString(line.dump()) + '\n';
    }
    return out;
}

TEST(PresetCatalogueGolden, TheBuiltLibraryMatchesTheCommittedDump)
{
    const QByteArray now = dump(Library::build());
    QFile file(QStringLiteral(TX_PRESETS_GOLDEN));
    if (qEnvironmentVariableIsSet("TX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(now);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " TX_PRESETS_GOLDEN;
    const QList<QByteArray> expected = file.readAll().split('\n');
    const QList<QByteArray> actual = now.split('\n');
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size());
    // The dump itself is what the shared library holds.
    EXPECT_EQ(now, dump(Library::presets()));
}

} // namespace
} // namespace tx
