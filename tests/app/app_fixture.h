// The composed program, offscreen: the same App main() builds, in a support folder of its own,
// with the panels and alerts answered by fakes and an export queue of the test's own.
#pragma once

#include "app.h"
#include "editor/dialog_fakes.h"
#include "render/export_queue.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tx::test {

class AppFixture : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir();
        qputenv("TX_SUPPORT_DIR", QDir(dir->path()).filePath(QStringLiteral("support")).toUtf8());
        App::Options options;
        options.dialogs = &dialogs;
        options.openFiles = [this](const FileDialogs::OpenPanel&) { return chosenFiles; };
        options.exports = &queue;
        app = std::make_unique<App>(options);
    }

    void TearDown() override
    {
        app.reset();
        qunsetenv("TX_SUPPORT_DIR");
    }

    std::unique_ptr<QTemporaryDir> dir;
    FakeDialogs dialogs;
    QList<QUrl> chosenFiles; // what the media open panel answers
    ExportQueue queue;
    std::unique_ptr<App> app;
};

} // namespace tx::test
