// The editor model on the real builder, compositor (plain frame renderer) and player, on a manual
// clock and scheduler with a silent sound output: what the end-to-end preview tests stand on.
// Members are destroyed in reverse order: the model, then the builder, then the player.
#pragma once

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/live_project.h"
#include "model/error_log.h"
#include "platform/media/audio_output_silent.h"
#include "platform/media/player.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "render/basic_frame_renderer.h"
#include "render/media_preview_player.h"
#include "render/preview_builder.h"
#include "render/tx_compositor.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <thread>

namespace tx::test {

class RealPreview {
public:
    RealPreview()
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
    }

    // Runs the main thread's queue (and `eachRound`, e.g. Qt's events) until pred holds; the
    // background builds and the render threads move on meanwhile. The limit only turns a hang into
    // a failure.
    bool pumpUntil(const std::function<bool()>& pred, const std::function<void()>& eachRound = {})
    {
        QElapsedTimer guard;
        guard.start();
        while (guard.elapsed() < 60000) {
            scheduler.runPending();
            if (eachRound)
                eachRound();
            if (pred())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    std::unique_ptr<QTemporaryDir> caches = makeTempDir();
    ManualClock clock {1000};
    ManualScheduler scheduler {clock};
    LiveProject live;
    ErrorLog log {clock, [this] { return caches->path(); }};
    std::shared_ptr<Player> player;
    std::shared_ptr<PreviewBuilder> builder;
    std::unique_ptr<EditorModel> model;
};

} // namespace tx::test
