// The viewer on the real builder, compositor and player: the picture under the playhead appears as
// soon as a composition is built, and again after each rebuild while paused, without a play or a
// seek from the user.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "render/real_preview.h"
#include "support/test_support.h"
#include "ui/theme/look.h"
#include "ui/window/player_surface.h"
#include "ui/window/viewer_panel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace tx {

namespace {

class ViewerFirstPicture : public ::testing::Test, protected test::RealPreview {
protected:
    static void SetUpTestSuite()
    {
        dir = test::makeTempDir().release();
        mediaPath = dir->path() + "/source.mp4";
        ASSERT_TRUE(test::makeMedia(mediaPath,
            {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:duration=3", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", "-g", "15"}));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        viewer = std::make_unique<ViewerPanel>(*model, Look::studio(), nullptr);
        viewer->resize(640, 400);
        viewer->show();
    }

    void TearDown() override { viewer.reset(); }

    // Qt's events run too: the viewer paints through them.
    bool pumpUntil(const std::function<bool()>& pred)
    {
        return RealPreview::pumpUntil(pred, [] { QApplication::processEvents(); });
    }

    // The surface shows a composed picture for the frame that holds `t`.
    bool showsFrameAt(double t) const
    {
        const auto& f = viewer->surface()->frame();
        return f && !f->isNull() && std::abs(f->time - std::floor(t * 30 + 1e-6) / 30) < 1e-6;
    }

    Project oneClip(double duration)
    {
        MediaItem m;
        m.url = QUrl::fromLocalFile(mediaPath);
        m.duration = 3;
        m.hasVideo = true;
        m.size = {160, 90};
        Project p;
        p.settings.width = 160;
        p.settings.height = 90;
        p.media = {m};
        Clip c;
        c.name = "A";
        c.mediaID = m.id;
        c.duration = duration;
        p.tracks[2].clips = {c};
        return p;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString mediaPath;
    std::unique_ptr<ViewerPanel> viewer;
};

TEST_F(ViewerFirstPicture, ShowsThePlayheadFrameAfterTheFirstBuildAndAfterEachRebuildWhilePaused)
{
    EXPECT_FALSE(viewer->surface()->frame().has_value());
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = oneClip(2); });
    scheduler.advance(EditorModel::rebuildDebounce + 0.01);
    ASSERT_TRUE(pumpUntil([&] { return showsFrameAt(0); }));
    EXPECT_FALSE(model->playing());

    // Paused at 1.5 s, a change of timing builds a new composition: its picture at 1.5 s follows.
    model->setPlayhead(1.5);
    const auto item = player->currentItem();
    (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = oneClip(2.5); });
    scheduler.advance(EditorModel::rebuildDebounce + 0.01);
    ASSERT_TRUE(pumpUntil([&] { return player->currentItem() != item && showsFrameAt(1.5); }));
    EXPECT_FALSE(model->playing());
    EXPECT_DOUBLE_EQ(model->playhead(), 1.5);
}

} // namespace

} // namespace tx
