// The composed program, offscreen: the same App main() builds, in a support folder of its own,
// with the panels and alerts answered by fakes and an export queue of the test's own.
#pragma once

#include "app.h"
#include "editor/dialog_fakes.h"
#include "render/export_queue.h"
#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tx::test {

// Lets the App go as a program's end does, but in a process that goes on to the next test: the
// calls already queued (a section's queued refresh, say) run while the model they read still
// stands, and the widgets the App let go of with deleteLater go with it, so none of them is
// reached by the next test's event loop.
inline void releaseApp(std::unique_ptr<App>& app)
{
    if (!app)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AppFixture : public testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTempDir();
        supportDir.emplace("TX_SUPPORT_DIR", QDir(dir->path()).filePath(QStringLiteral("support")).toUtf8());
        App::Options options;
        options.dialogs = &dialogs;
        options.openFiles = [this](const FileDialogs::OpenPanel&) { return chosenFiles; };
        options.exports = &queue;
        app = std::make_unique<App>(options);
    }

    void TearDown() override
    {
        releaseApp(app);
        supportDir.reset();
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::optional<EnvironmentSwitch> supportDir; // the App's support folder is in `dir` during a test
    FakeDialogs dialogs;
    QList<QUrl> chosenFiles; // what the media open panel answers
    ExportQueue queue;
    std::unique_ptr<App> app;
};

} // namespace tx::test
