// An export decodes its sources down to the frame's size when every clip's effects and transitions
// draw from the fitted picture's own pixels (a colour look, a blur, a dissolve), and keeps them
// whole when one moves or scales the picture, which would sample the source through the fit.
#include "model/project.h"
#include "render/exporter.h"

#include <gtest/gtest.h>

namespace tx {

namespace {

EffectInstance engineWith(const char* engine, QMap<QString, Keyframed> params = {})
{
    EffectInstance e;
    e.engine = QString::fromUtf8(engine);
    e.params = std::move(params);
    return e;
}

TEST(ExportSourceSize, EffectsThatKeepToTheFitLetSourcesDecodeAtTheFrameSize)
{
    const QSize frame(1920, 1080);
    struct Case {
        const char* what;
        QList<EffectInstance> effects;
        std::optional<TransitionInstance> transition;
        bool atFrameSize;
    } cases[] = {
        {"a colour look",
            {engineWith("splittone", {{"amt", Keyframed(0.3)}}),
                engineWith("curve", {{"amt", Keyframed(0.1)}}),
                engineWith("vibrance", {{"a", Keyframed(0.3)}})},
            std::nullopt, true},
        {"a vignette and a blur", {engineWith("vignette"), engineWith("gauss", {{"r", Keyframed(6)}})},
            std::nullopt, true},
        {"a cross dissolve", {}, TransitionInstance {"t.cross-dissolve", "dissolve", 1, {}}, true},
        {"a slow push-in", {engineWith("kenburns", {{"amt", Keyframed(0.05)}})}, std::nullopt, false},
        {"a colour look, then a push-in",
            {engineWith("curve", {{"amt", Keyframed(0.1)}}),
                engineWith("kenburns", {{"amt", Keyframed(0.05)}})},
            std::nullopt, false},
        {"a zoom through", {}, TransitionInstance {"t.zoom", "zoom", 1, {}}, false},
        {"an engine the catalogue does not hold", {engineWith("no-such-engine")}, std::nullopt, false},
    };
    for (const Case& k : cases) {
        Project p;
        MediaItem m;
        m.url = QUrl::fromLocalFile(QStringLiteral("/nowhere/source.mp4"));
        m.hasVideo = true;
        m.duration = 10;
        p.media = {m};
        Clip before, clip;
        before.mediaID = clip.mediaID = m.id;
        before.duration = clip.duration = 4;
        clip.start = 4;
        clip.effects = k.effects;
        clip.transitionIn = k.transition;
        p.tracks[2].clips = {before, clip};
        EXPECT_EQ(Exporter::maximumSourceSize(p, frame), k.atFrameSize ? frame : QSize()) << k.what;
    }
}

} // namespace

} // namespace tx
