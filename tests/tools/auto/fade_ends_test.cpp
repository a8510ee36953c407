// "Fade In and Out at the Ends" takes the whole picture to black and the whole sound to silence: a
// second camera stacked over the first, ending a hundredth of a second apart, and music that runs on
// past the picture all fade, so the last frame is black and the last sample silent.
#include "tools/auto/batch_operations.h"

#include "model/fade_gain.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

using test::makeClip;

class FadeEnds : public test::EditOps { };

double fadeFactor(const Clip& c, double t)
{
    const FadeGain g = FadeGain::at(c.fadeIn.value_or(0), c.fadeOut.value_or(0), c.duration, t - c.start);
    return g.in * g.out;
}

// How bright the frame at t is when every picture is white: the pictures composited over black,
// bottom track first, each at its fade.
double pictureLevel(const Project& p, double t)
{
    double level = 0;
    for (qsizetype i = p.tracks.size() - 1; i >= 0; --i) {
        const Track& track = p.tracks[i];
        if (track.kind != TrackKind::video || track.hidden)
            continue;
        for (const Clip& c : track.clips)
            if (c.start <= t && t < c.end()) {
                const double o = fadeFactor(c, t);
                level = o + (1 - o) * level;
                break;
            }
    }
    return level;
}

// The sum of the gains of every sound playing at t (every clip of an audio track, each at its fade).
double soundLevel(const Project& p, double t)
{
    double level = 0;
    for (const Track& track : p.tracks)
        if (track.kind == TrackKind::audio)
            for (const Clip& c : track.clips)
                if (c.start <= t && t < c.end())
                    level += fadeFactor(c, t);
    return level;
}

TEST_F(FadeEnds, TheWholePictureGoesToBlackAndTheWholeSoundToSilence)
{
    constexpr double fps = 25;
    constexpr double rate = 48000;
    const struct Case {
        const char* what;
        double top; // where the camera on Video 2 ends
        double bottom; // where the camera on Video 1 ends, its sound with it on Audio 1
        double music; // where the music on Audio 2 ends
    } cases[] = {
        {"the top camera ends first, music runs on", 179.99, 180, 185},
        {"the bottom camera ends first, music runs on", 180, 179.99, 185},
        {"music ends first, with the pictures' last second", 180, 179.99, 179.5},
        {"music ends well before", 179.99, 180, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        p.settings.fps = std::int64_t(fps);
        const QUuid link = QUuid::createUuid();
        p.tracks[1].clips = {makeClip("close-up", 0, c.top)};
        Clip wide = makeClip("wide", 0, c.bottom);
        wide.linkID = link;
        wide.muted = true;
        Clip voice = makeClip("wide (sound)", 0, c.bottom);
        voice.linkID = link;
        p.tracks[2].clips = {wide};
        p.tracks[3].clips = {voice};
        p.tracks[4].clips = {makeClip("music", 0, c.music)};
        load(p);

        (void)fadeEnds(*model, 1);
        const Project& now = project();
        EXPECT_EQ(model->status(), QStringLiteral("Faded in from black and out to black (1.0 s)."));

        // The last frame is black, within the fade's last step (a 25th of a second of a 1 s fade
        // over each camera); the first frame is black.
        const double pictureEnd = std::max(c.top, c.bottom);
        const double lastFrame = std::ceil(pictureEnd * fps - 1e-9) / fps - 1 / fps;
        EXPECT_LE(pictureLevel(now, lastFrame), 2 / fps);
        EXPECT_DOUBLE_EQ(pictureLevel(now, 0), 0);
        // Over the last second the picture only darkens, and over the first it only brightens.
        for (int k = 1; k <= int(fps); ++k) {
            const double late = pictureEnd - 1 + k / fps;
            EXPECT_LE(pictureLevel(now, late), pictureLevel(now, late - 1 / fps) + 1e-12) << late;
            const double early = k / fps;
            EXPECT_GE(pictureLevel(now, early), pictureLevel(now, early - 1 / fps) - 1e-12) << early;
        }
        EXPECT_DOUBLE_EQ(pictureLevel(now, pictureEnd - 1.5), 1);

        // The sound's last sample is silent and its first too; the cameras' sound fades with the
        // picture, wherever the music ends.
        const double soundEnd = std::max(c.bottom, c.music);
        EXPECT_LE(soundLevel(now, soundEnd - 1 / rate), 2 / rate);
        EXPECT_DOUBLE_EQ(soundLevel(now, 0), 0);
        EXPECT_LE(fadeFactor(now.tracks[3].clips[0], c.bottom - 1 / rate), 1.01 / rate);
        for (int k = 1; k <= 100; ++k) {
            const double late = soundEnd - 1 + k / 100.0;
            EXPECT_LE(soundLevel(now, late), soundLevel(now, late - 0.01) + 1e-12) << late;
        }
        expectOneUndoStepBackTo(p);
    }
}

// A clip that another clip of its track follows right away does not fade out: the picture does not
// dip to black between two clips of its last second. A locked track keeps its clips as they were.
TEST_F(FadeEnds, OnlyTheClipsThatEndThePictureFade)
{
    Project p;
    p.tracks[2].clips = {makeClip("long", 0, 9.5), makeClip("last", 9.5, 0.5)};
    p.tracks[1].clips = {makeClip("title", 9.2, 0.5)};
    p.tracks[0].clips = {makeClip("logo", 0, 10)};
    p.tracks[0].locked = true;
    load(p);
    (void)fadeEnds(*model, 1);
    EXPECT_FALSE(clips(2)[0].fadeOut);
    EXPECT_EQ(clips(2)[1].fadeOut, 0.25);
    EXPECT_FALSE(clips(2)[1].fadeIn);
    EXPECT_EQ(clips(1)[0].fadeOut, 0.25); // shows in the last second, over the last clip
    EXPECT_EQ(clips(0)[0], p.tracks[0].clips[0]);
}

} // namespace
} // namespace tx
