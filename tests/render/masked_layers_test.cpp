// Masked layers in blend modes drawn by the layer stack, whose masks are computed once per change
// and whose layers are composited in one pass over the tiles, against the same frame made as a
// chain of whole-frame steps: every layer masked by its own recipe and composited over the frame so
// far in a full pass of its own.
#include "render/layer_stack_renderer.h"

#include "model/project.h"
#include "platform/image/image_renderer.h"

#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

namespace {

constexpr QSize kMaskedFrame(64, 36);
const PixelRect kPixels {0, 0, 64, 36};

// An opaque 64×36 frame, every pixel different, a different pattern per seed.
Image textured(int seed)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(
        std::size_t(kMaskedFrame.width()) * kMaskedFrame.height() * 4);
    for (int y = 0; y < kMaskedFrame.height(); ++y)
        for (int x = 0; x < kMaskedFrame.width(); ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * kMaskedFrame.width() + x) * 4;
            p[0] = std::uint8_t(x * 4 + seed * 40);
            p[1] = std::uint8_t(y * 7 + seed * 23);
            p[2] = std::uint8_t((x + y) * 3 + seed * 61);
            p[3] = 255;
        }
    const std::uint8_t* data = bytes->data();
    return Image::fromBgra(std::shared_ptr<const void>(bytes, data), data, kMaskedFrame.width(),
        kMaskedFrame.height(), kMaskedFrame.width() * 4, true);
}

struct Scene {
    Project project;
    std::map<QUuid, Image> frames;

    FrameRenderer::Source source() const
    {
        return [this](const QUuid& id) -> std::optional<FrameRenderer::SourceFrame> {
            const auto it = frames.find(id);
            if (it == frames.end())
                return std::nullopt;
            return FrameRenderer::SourceFrame {it->second, {64, 36}, true};
        };
    }
};

MaskSettings mask(MaskSettings::Shape shape, double cx, double feather)
{
    MaskSettings m;
    m.enabled = true;
    m.shape = shape;
    m.cx = Keyframed(cx);
    m.w = Keyframed(0.45);
    m.h = Keyframed(0.55);
    m.feather = feather;
    return m;
}

// Six video tracks, bottom up: an opaque full-frame clip, then masked clips in normal mode and in
// five blend modes: feathered ellipses and rectangles, rounded corners with a border ring along a
// slanted edge, an inverted ellipse, and a hard-edged rectangle.
Scene sixLayers()
{
    Scene s;
    s.project.tracks = {};
    for (int i = 0; i < 6; ++i)
        s.project.tracks.append(Project::defaultTracks().front());
    MaskSettings ring = mask(MaskSettings::Shape::rectangle, 0.55, 1.5);
    ring.corner = 6;
    ring.border = 2;
    ring.borderColor = RGBA {1, 0.5, 0, 0.8};
    ring.edge = QList<double> {0.1, 0.0, 0.9, 1.0};
    MaskSettings inverted = mask(MaskSettings::Shape::ellipse, 0.6, 2);
    inverted.invert = true;
    const struct {
        BlendMode mode;
        std::optional<MaskSettings> mask;
    } layers[] = {
        {BlendMode::normal, std::nullopt},
        {BlendMode::normal, mask(MaskSettings::Shape::ellipse, 0.3, 3)},
        {BlendMode::screen, mask(MaskSettings::Shape::rectangle, 0.45, 2)},
        {BlendMode::multiply, ring},
        {BlendMode::overlay, inverted},
        {BlendMode::softLight, mask(MaskSettings::Shape::rectangle, 0.7, 0)},
    };
    for (int i = 0; i < 6; ++i) {
        MediaItem item;
        s.project.media.append(item);
        Clip c;
        c.mediaID = item.id;
        c.start = 0;
        c.duration = 10;
        c.blend = layers[i].mode;
        if (layers[i].mask)
            c.mask = *layers[i].mask;
        s.frames[c.id] = textured(i);
        s.project.tracks[5 - i].clips.append(c);
    }
    return s;
}

// The frame as a chain of whole-frame steps: each layer's mask drawn from its recipe, and each
// layer composited over the frame so far in a pass of its own.
Image stepByStep(const Scene& s, double t)
{
    const ImageRect frame {0, 0, 64, 36};
    const RGBA& bg = s.project.settings.background;
    Image result = Image::color(ImageColor {bg.r, bg.g, bg.b, 1}).cropped(frame);
    for (const Track& track : s.project.videoLayersBottomUp())
        for (const Clip& c : track.clips) {
            Image layer = s.frames.at(c.id);
            if (c.mask.enabled)
                layer = ClipLayer::applyMask(layer, c.mask, t - c.start, kMaskedFrame).cropped(frame);
            result = !c.mask.enabled && c.blend == BlendMode::normal
                ? layer
                : LayerStackRenderer::composite(layer, result, c.blend).cropped(frame);
            result = result.materialized();
        }
    return result;
}

std::vector<Pixel> pixels(const Image& image)
{
    return ImageRenderer().renderPixels(image, kPixels);
}

int differing(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a;
    return n;
}

} // namespace

TEST(MaskedLayersTest, OnePassWithKeptMasksGivesTheStepByStepPixels)
{
    const Scene s = sixLayers();
    const LayerStackRenderer renderer;
    const std::vector<Pixel> want = pixels(stepByStep(s, 1));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(differing(pixels(renderer.render(s.project, 1, kMaskedFrame, s.source())), want), 0)
            << frame;
    // Five masks, one of them with its ring's inner shape: computed for the first frame only.
    EXPECT_EQ(renderer.clipLayer().masks().computeCount(), 6u);
}

TEST(MaskedLayersTest, AKeyframedMaskFollowsItsKeysAndIsNeverShownStale)
{
    Scene s = sixLayers();
    for (const double t : {0.0, 2.0}) // every mask moves across the frame in two seconds
        for (Track& track : s.project.tracks)
            for (Clip& c : track.clips)
                c.mask.cx.setKey(t, t == 0 ? 0.3 : 0.7);
    const LayerStackRenderer renderer;
    std::uint64_t computed = 0;
    // New places are computed; a time drawn before reads what was kept.
    const struct {
        double t;
        bool computes;
    } frames[] = {{0.5, true}, {1.0, true}, {1.5, true}, {1.0, false}};
    for (const auto& f : frames) {
        EXPECT_EQ(differing(pixels(renderer.render(s.project, f.t, kMaskedFrame, s.source())),
                      pixels(stepByStep(s, f.t))),
            0)
            << f.t;
        const std::uint64_t now = renderer.clipLayer().masks().computeCount();
        EXPECT_EQ(now > computed, f.computes) << f.t;
        computed = now;
    }
    // Played on, each mask keeps the shapes of a few frames, not of every frame it passed.
    for (int frame = 0; frame < 20; ++frame)
        pixels(renderer.render(s.project, 0.05 + frame / 40.0, kMaskedFrame, s.source()));
    EXPECT_LE(renderer.clipLayer().masks().entryCount(), 6u * CoverageCache::Limits {}.perOwner);
}

TEST(MaskedLayersTest, MasksChangingWhileFramesAreInFlightShowTheProjectEachFrameWasGiven)
{
    // Four render threads share one renderer, as the frames in flight of a compositor do, while
    // the project they are handed changes between three values whose masks differ: each frame
    // moves it on, so frames of older values are still being drawn as newer ones start.
    Scene s = sixLayers();
    std::vector<std::shared_ptr<const Project>> values;
    std::vector<std::vector<Pixel>> want;
    for (int v = 0; v < 3; ++v) {
        for (Track& track : s.project.tracks)
            for (Clip& c : track.clips) {
                c.mask.cx = Keyframed(0.3 + 0.15 * v);
                c.mask.feather = 1 + v;
            }
        values.push_back(std::make_shared<const Project>(s.project));
        want.push_back(pixels(stepByStep(s, 1)));
    }
    std::mutex lock;
    std::size_t current = 0;
    std::atomic<int> wrong {0};
    const LayerStackRenderer renderer;
    const FrameRenderer::Source source = s.source();
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n)
        threads.emplace_back([&] {
            for (int i = 0; i < 12; ++i) {
                std::size_t v;
                std::shared_ptr<const Project> p;
                {
                    std::lock_guard guard(lock);
                    v = current;
                    p = values[v];
                    current = (current + 1) % values.size();
                }
                wrong += differing(pixels(renderer.render(*p, 1, kMaskedFrame, source)), want[v]) != 0;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace tx
