// The viewer on the real builder, compositor and player: the picture under the playhead appears as
// soon as a composition is built, and again after each rebuild while paused, without a play or a
// seek from the user.
#include "editor/editor_model.h"
#include "editor/live_project.h"
#include "model/error_log.h"
#include "platform/media/audio_output_silent.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "render/basic_frame_renderer.h"
#include "render/media_preview_player.h"
#include "render/preview_builder.h"
#include "render/tx_compositor.h"
#include "support/test_support.h"
#include "ui/theme/look.h"
#include "ui/window/player_surface.h"
#include "ui/window/viewer_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace tx;

namespace {

class ViewerFirstPicture : public ::testing::Test {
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
        Player::Options po;
        po.clock = &clock;
        po.scheduler = &scheduler;
        po.makeOutput = [this](AudioRingBuffer& ring, const Clock&) {
            return std::make_unique<SilentAudioOutput>(ring, clock);
        };
        player = std::make_shared<Player>(po);

        PreviewBuilder::Options bo;
        bo.live = &live;
        bo.scheduler = &scheduler;
        bo.build.cachesFolder = caches->path();
        bo.build.compositorFactory = [this] {
            return std::make_shared<TXCompositor>(
                TXCompositor::Options {&live, std::make_shared<BasicFrameRenderer>(), nullptr, 2, nullptr});
        };
        builder = std::make_shared<PreviewBuilder>(bo);

        EditorServices s;
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.player = std::make_unique<MediaPreviewPlayer>(player);
        s.builder = builder;
        s.live = &live;
        s.log = &log;
        model = std::make_unique<EditorModel>(std::move(s));
        viewer = std::make_unique<ViewerPanel>(*model, Look::studio(), player, nullptr);
        viewer->resize(640, 400);
        viewer->show();
    }

    void TearDown() override
    {
        viewer.reset();
        model.reset();
        builder.reset();
        player.reset();
    }

    // Runs the main thread's queue (and Qt's) until pred holds; builds and render threads move on
    // meanwhile. The limit only turns a hang into a failure.
    bool pumpUntil(const std::function<bool()>& pred)
    {
        QElapsedTimer guard;
        guard.start();
        while (guard.elapsed() < 60000) {
            scheduler.runPending();
            QApplication::processEvents();
            if (pred())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // The surface shows a composed picture for the frame that holds `t`.
    bool showsFrameAt(double t) const
    {
        const auto& f = viewer->surface()->frame();
        return f && f->buffer && std::abs(f->time - std::floor(t * 30 + 1e-6) / 30) < 1e-6;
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
    std::unique_ptr<QTemporaryDir> caches = test::makeTempDir();
    ManualClock clock {1000};
    ManualScheduler scheduler {clock};
    LiveProject live;
    ErrorLog log {clock, [this] { return caches->path(); }};
    std::shared_ptr<Player> player;
    std::shared_ptr<PreviewBuilder> builder;
    std::unique_ptr<EditorModel> model;
    std::unique_ptr<ViewerPanel> viewer;
};

} // namespace

TEST_F(ViewerFirstPicture, ShowsThePlayheadFrameAfterTheFirstBuildAndAfterEachRebuildWhilePaused)
{
    EXPECT_FALSE(viewer->surface()->frame().has_value());
    model->setProject(oneClip(2));
    scheduler.advance(EditorModel::rebuildDebounce + 0.01);
    ASSERT_TRUE(pumpUntil([&] { return showsFrameAt(0); }));
    EXPECT_FALSE(model->playing());

    // Paused at 1.5 s, a change of timing builds a new composition: its picture at 1.5 s follows.
    model->setPlayhead(1.5);
    const auto item = player->currentItem();
    model->setProject(oneClip(2.5));
    scheduler.advance(EditorModel::rebuildDebounce + 0.01);
    ASSERT_TRUE(pumpUntil([&] { return player->currentItem() != item && showsFrameAt(1.5); }));
    EXPECT_FALSE(model->playing());
    EXPECT_DOUBLE_EQ(model->playhead(), 1.5);
}
