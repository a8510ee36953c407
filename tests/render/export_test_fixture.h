// What the export tests share: a caches folder for the black base movies, an output folder, a
// private live project (which no export may touch), export settings whose compositor draws with
// the given frame renderer, and the process-wide cancel request cleared around every test.
#pragma once

#include "editor/live_project.h"
#include "model/media_item.h"
#include "model/project.h"
#include "render/exporter.h"
#include "render/frame_renderer.h"
#include "render/tx_compositor.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx::test {

class ExportFixture : public ::testing::Test {
protected:
    explicit ExportFixture(std::shared_ptr<const FrameRenderer> renderer)
        : renderer_(std::move(renderer))
    {
    }
    void SetUp() override
    {
        Exporter::clearCancel();
        settings.build.cachesFolder = caches->path();
        settings.build.compositorFactory = [this] {
            return std::make_shared<TXCompositor>(
                TXCompositor::Options {&live, renderer_, nullptr, 2, nullptr});
        };
        settings.encoderSpeed = QStringLiteral("ultrafast");
    }
    void TearDown() override { Exporter::clearCancel(); }

    // A media item of a generated file.
    static MediaItem mediaItem(const QString& path, double duration, bool video, bool audio, SizeD size = {})
    {
        MediaItem m;
        m.url = QUrl::fromLocalFile(path);
        m.name = path.section(u'/', -1);
        m.duration = duration;
        m.hasVideo = video;
        m.hasAudio = audio;
        m.size = size;
        return m;
    }

    // A media clip of `media` at `start` (timeline seconds) for `duration` seconds.
    static Clip clip(const QUuid& media, double start, double duration)
    {
        Clip c;
        c.mediaID = media;
        c.start = start;
        c.duration = duration;
        return c;
    }
    static Track track(TrackKind kind, const QString& name, QList<Clip> clips)
    {
        Track t;
        t.kind = kind;
        t.name = name;
        t.clips = std::move(clips);
        return t;
    }

    std::unique_ptr<QTemporaryDir> caches = makeTempDir();
    std::unique_ptr<QTemporaryDir> out = makeTempDir();
    LiveProject live;
    Exporter::Settings settings;

private:
    std::shared_ptr<const FrameRenderer> renderer_;
};

} // namespace tx::test
