// The model fixture of the Beat Sync tests: Beat Sync run on the model, its analysis of the song
// on the fixture's scheduler.
#pragma once

#include "tools/auto/auto_tools.h"

#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx::test {

class BeatSyncFixture : public EditOps {
protected:
    // Runs Beat Sync and lets its analysis land; the status must tell of the cuts it made.
    void runBeatSync()
    {
        (void)beatSync(*model);
        ASSERT_TRUE(scheduler.waitForPost(120)) << "the analysis never came back";
        scheduler.runPending();
        ASSERT_TRUE(model->status().contains(QStringLiteral("cuts in the video")))
            << model->status().toStdString();
    }
};

} // namespace tx::test
