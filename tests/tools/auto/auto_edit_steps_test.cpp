// An Auto Edit run is one undo step, however many versions it makes: every version a sequence of its
// own, the first of them opened, and one undo takes them all back. (Before, each version was a step
// and opening the first another.)
#include "tools/auto/auto_edit_run.h"
#include "tools/auto/auto_recipe.h"

#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx::test {
namespace {

class AutoEditSteps : public EditOps { };

TEST_F(AutoEditSteps, ThreeVersionsAreOneStep)
{
    Project p;
    for (int i = 0; i < 4; ++i) {
        MediaItem photo = media(5, false, true);
        photo.id = QUuid::createUuid();
        photo.name = QStringLiteral("Photo %1").arg(i);
        p.media.append(photo);
    }
    p.tracks[2].clips = {makeClip(QStringLiteral("Mine"), 0, 5)};
    load(p);
    const QList<EditorModel::SequenceTab> before = model->sequenceNames();
    ASSERT_FALSE(AutoRecipes::pro().isEmpty());

    AutoEditRun run([] { return std::uint64_t(7); });
    run.run(*model, AutoRecipes::pro().front(), std::nullopt, 3, 20.0);
    ASSERT_TRUE(scheduler.waitForPost(60)) << "the versions never came back";
    scheduler.runPending();

    ASSERT_EQ(model->sequenceNames().size(), before.size() + 3) << model->status().toStdString();
    EXPECT_EQ(steps(), 1u);
    EXPECT_EQ(model->undoLabel(), QStringLiteral("Auto Edit"));
    EXPECT_TRUE(model->sequenceNames().front().second.endsWith(QStringLiteral(" 1")))
        << model->sequenceNames().front().second.toStdString();
    model->undo();
    EXPECT_EQ(model->sequenceNames(), before);
    EXPECT_EQ(project().tracks[2].clips.size(), 1);
}

} // namespace
} // namespace tx::test
