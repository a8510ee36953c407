#include "ui/window/workspace.h"

#include "platform/sys/defaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tx {
namespace {

const ScreenInfo onlyScreen {QStringLiteral("Built-in"), QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055)};

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The saved layouts as a defaults file holds them, from a store that also has records this
// version did not write: one with a member of another type, one with a member it does not know,
// and one that is not a record at all. Saving, deleting and loading leave every other record's
// text as it was.
TEST(WorkspaceLayouts, TheDefaultsFileKeepsItsTextByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    {
        Defaults defaults(path);
        defaults.setValue(Workspace::workspacesKey,
            nlohmann::json {
                {"Odd", {{"undocked", "viewer"}, {"main", "{{1, 2}, {300, 200}}"}, {"zoom", 2}}},
                {"Foreign", {{"undocked", ""}, {"inspectorHidden", "1"}, {"later", "kept"}}},
                {"Broken", 7},
                {"Old", {{"undocked", ""}, {"inspectorHidden", "0"}}},
            });
        defaults.setNumber(QStringLiteral("tx.browserW"), 330);
        defaults.setNumber(QStringLiteral("tx.splitFrac"), 0.48);

        Workspace ws(defaults);
        Workspace::Services s;
        s.screens = [] { return QList<ScreenInfo> {onlyScreen}; };
        ws.setServices(s);
        QWidget main;
        ws.setFrame(&main, QRectF(80, 80, 1500, 940));
        ws.setMainWindow(&main);
        EXPECT_EQ(ws.workspaceNames(), (QStringList {"Broken", "Foreign", "Odd", "Old"}));

        ws.loadWorkspace(QStringLiteral("Odd")); // a number among its texts: not applied
        EXPECT_FALSE(ws.inspectorHidden());
        ws.loadWorkspace(QStringLiteral("Broken"));
        ws.loadWorkspace(QStringLiteral("Foreign"));
        EXPECT_TRUE(ws.inspectorHidden());
        ws.saveWorkspace(QStringLiteral("New"));
        ws.deleteWorkspace(QStringLiteral("Old"));
        EXPECT_EQ(ws.workspaceNames(), (QStringList {"Broken", "Foreign", "New", "Odd"}));
    }
    EXPECT_EQ(fileText(path).toStdString(), R"({
  "tx.browserW": 330.0,
  "tx.inspectorHidden": true,
  "tx.splitFrac": 0.48,
  "tx.workspaces": {
    "Broken": 7,
    "Foreign": {
      "inspectorHidden": "1",
      "later": "kept",
      "undocked": ""
    },
    "New": {
      "inspectorHidden": "1",
      "main": "{{80, 80}, {1500, 940}}",
      "tx.browserW": "330.0",
      "tx.splitFrac": "0.48",
      "undocked": ""
    },
    "Odd": {
      "main": "{{1, 2}, {300, 200}}",
      "undocked": "viewer",
      "zoom": 2
    }
  }
})");
}

// A layout loaded and saved again under another name gives the same record, text for text.
TEST(WorkspaceLayouts, ALoadedLayoutSavesBackUnchanged)
{
    Defaults defaults;
    const nlohmann::json record {{"undocked", ""}, {"inspectorHidden", "1"},
        {"main", "{{60, 70}, {1300, 800}}"}, {"tx.browserW", "300.5"}, {"tx.inspectorW", "1e+21"},
        {"tx.splitFrac", "0.30000000000000004"}};
    defaults.setValue(Workspace::workspacesKey, nlohmann::json {{"Edit", record}});
    Workspace ws(defaults);
    Workspace::Services s;
    s.screens = [] { return QList<ScreenInfo> {onlyScreen}; };
    ws.setServices(s);
    QWidget main;
    ws.setMainWindow(&main);
    ws.loadWorkspace(QStringLiteral("Edit"));
    ws.saveWorkspace(QStringLiteral("Again"));
    const nlohmann::json store = defaults.value(Workspace::workspacesKey);
    EXPECT_EQ(store.at("Again").dump(), record.dump());
}

} // namespace
} // namespace tx
