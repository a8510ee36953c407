// The preview after undo and redo: a burst of steps checks the timing once, after it settles, and
// then builds or redraws once for the state it ends on; a single step still reaches the viewer.
#include "support/editor_fixture.h"

#include "model/watchdog.h"

namespace tx::test {
namespace {

class HistoryPreview : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReadyWith(sample());
        builds0 = builder->builds.size();
        redraws0 = player->redraws;
    }

    // Moves clip B (a timing change) or changes A's opacity (a picture-only change) n times.
    void edits(int n, bool timing)
    {
        for (int i = 1; i <= n; ++i)
            (void)model->edit(timing ? QStringLiteral("Move clip") : QStringLiteral("Fade"), wholeDocument(),
                [&](Project& p) {
                    if (timing)
                        p.tracks[2].clips[1].start = 5 + i;
                    else
                        p.tracks[2].clips[0].transform.opacity.value = 1.0 - i * 0.01;
                });
        scheduler.advance(1.0);
        while (!player->inFlight.empty())
            landSeek();
        builds0 = builder->builds.size();
        redraws0 = player->redraws;
    }

    std::size_t builds0 = 0;
    int redraws0 = 0;
};

TEST_F(HistoryPreview, ABurstOfUndosAndRedosBuildsOnceForTheStateItEndsOn)
{
    edits(50, true);
    const Project last = model->project();
    // 50 undos then 50 redos, 20 ms apart, as a held key repeats.
    for (int i = 0; i < 100; ++i) {
        if (i < 50)
            model->undo();
        else
            model->redo();
        scheduler.advance(0.02);
    }
    EXPECT_EQ(builder->builds.size(), builds0) << "nothing is built while the burst goes on";
    EXPECT_EQ(live.project(), last) << "the renderer's copy follows every step";
    scheduler.advance(EditorModel::historySettle + 0.01);
    // Back where the burst started: same timing, so the frame is drawn again and nothing built.
    EXPECT_EQ(builder->builds.size(), builds0);
    EXPECT_EQ(player->redraws, redraws0 + 1);

    for (int i = 0; i < 30; ++i) {
        model->undo();
        scheduler.advance(0.02);
    }
    scheduler.advance(EditorModel::historySettle + 0.01);
    ASSERT_EQ(builder->builds.size(), builds0 + 1);
    EXPECT_EQ(builder->builds.back(), model->project());
    EXPECT_DOUBLE_EQ(model->project().tracks[2].clips[1].start, 5 + 20);
}

TEST_F(HistoryPreview, EverySingleStepReachesTheViewer)
{
    struct Case {
        const char* name;
        bool timing;
    } const cases[] = {{"timing change", true}, {"picture-only change", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edits(1, c.timing);
        for (int step = 0; step < 2; ++step) {
            const std::size_t builds = builder->builds.size();
            const int redraws = player->redraws;
            const std::shared_ptr<PreviewItem> item = player->item;
            if (step == 0)
                model->undo();
            else
                model->redo();
            scheduler.advance(EditorModel::historySettle + 0.01);
            while (!player->inFlight.empty())
                landSeek();
            if (c.timing) {
                // A new build, swapped in and shown at the playhead without a further debounce.
                EXPECT_EQ(builder->builds.size(), builds + 1);
                EXPECT_NE(player->item, item);
            } else {
                EXPECT_EQ(builder->builds.size(), builds);
                EXPECT_EQ(player->redraws, redraws + 1);
            }
        }
    }
}

TEST_F(HistoryPreview, AnEditDuringTheSettleIsNotRefreshedTwice)
{
    edits(1, false);
    model->undo();
    (void)model->edit(
        QStringLiteral("Move clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].start = 9; });
    scheduler.advance(1.0);
    EXPECT_EQ(builder->builds.size(), builds0 + 1);
    EXPECT_EQ(player->redraws, redraws0) << "the edit's build covers the undo's redraw";
}

TEST_F(HistoryPreview, AnEditUndoneAndRedoneBeforeItsBuildStillBuilds)
{
    (void)model->edit(
        QStringLiteral("Move clip"), wholeDocument(), [](Project& p) { p.tracks[2].clips[1].start = 9; });
    model->undo(); // drops the edit's waiting build
    model->redo(); // back to the edit: the same timing as the dropped build
    scheduler.advance(1.0);
    ASSERT_EQ(builder->builds.size(), builds0 + 1);
    EXPECT_EQ(builder->builds.back(), model->project());
}

TEST_F(HistoryPreview, AModelReleasedDuringTheSettleIgnoresItsTimer)
{
    edits(3, true);
    model->undo();
    model.reset();
    scheduler.advance(1.0); // would touch the released model
    EXPECT_EQ(builder->builds.size(), builds0);
}

TEST_F(HistoryPreview, UndoAndRedoNameThemselvesWhileTheyRun)
{
    edits(1, false);
    std::vector<std::string> seen;
    QObject::connect(model.get(), &EditorModel::documentChanged,
        [&] { seen.emplace_back(MainActivity::current() ? MainActivity::current() : "none"); });
    model->undo();
    model->redo();
    EXPECT_EQ(seen, (std::vector<std::string> {"undo", "redo"}));
    EXPECT_EQ(MainActivity::current(), nullptr);
}

} // namespace
} // namespace tx::test
