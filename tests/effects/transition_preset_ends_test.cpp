// Every transition preset, at its own parameters, starts on the outgoing clip and lands on the
// incoming one: otherwise the picture jumps where the transition begins or ends. Checked on the
// 8-bit frames the renderer hands out, at a small and at a full HD frame.
#include "effects/transitions.h"
#include "platform/image/image_renderer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tx {

namespace {
// The largest channel difference allowed, in 8-bit steps.
constexpr int kTolerance = 2;

// An opaque BGRA picture (top row first) and the same bytes as an image.
struct Picture {
    std::shared_ptr<std::vector<std::uint8_t>> bytes;
    Image image;
};

// fn(x, y) → (r, g, b) for the pixel x across and y down.
template <class Fn> Picture makePicture(int w, int h, Fn fn)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * std::size_t(h) * 4);
    std::uint8_t* o = bytes->data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, o += 4) {
            const auto [r, g, b] = fn(x, y);
            o[0] = std::uint8_t(b);
            o[1] = std::uint8_t(g);
            o[2] = std::uint8_t(r);
            o[3] = 255;
        }
    const std::uint8_t* data = bytes->data();
    return {bytes, Image::fromBgra(std::shared_ptr<const void>(bytes, data), data, w, h, w * 4, true)};
}

struct Rgb8 {
    int r, g, b;
};

// Two pictures that differ nearly everywhere, with smooth ramps for colour shifts and hard-edged
// patterns for a displacement of even one pixel. `midTo` is the incoming picture squeezed into
// the mid-tones (grey levels 0.35…0.65).
struct Pictures {
    Picture from, to, midTo;
};

const Pictures& picturesFor(RenderSize s)
{
    static std::map<std::pair<int, int>, Pictures> cache;
    const auto key = std::make_pair(int(s.width), int(s.height));
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    const int w = key.first, h = key.second;
    const auto outgoing = [w, h](int x, int y) {
        const bool check = ((x / 7) + (y / 7)) % 2 == 0;
        return Rgb8 {255 * x / (w - 1), 255 * y / (h - 1), check ? 235 : 25};
    };
    const auto incoming = [w, h](int x, int y) {
        const bool stripe = ((x + 2 * y) / 5) % 2 == 0;
        return Rgb8 {stripe ? 220 : 10, 255 - 255 * y / (h - 1), 255 - 255 * x / (w - 1)};
    };
    const auto midTone = [incoming](int x, int y) {
        const Rgb8 c = incoming(x, y);
        return Rgb8 {90 + c.r * 75 / 255, 90 + c.g * 75 / 255, 90 + c.b * 75 / 255};
    };
    return cache
        .emplace(key,
            Pictures {makePicture(w, h, outgoing), makePicture(w, h, incoming), makePicture(w, h, midTone)})
        .first->second;
}

// The largest channel difference between the rendered frame and the expected bytes, and where.
struct EndsDifference {
    int most = 0, x = 0, y = 0;
};

EndsDifference compareEnds(const Image& rendered, const Picture& expected, RenderSize s)
{
    const int w = int(s.width), h = int(s.height);
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    EXPECT_TRUE(ImageRenderer().render(rendered, {0, 0, w, h}, out.data(), w * 4));
    EndsDifference d;
    const std::vector<std::uint8_t>& want = *expected.bytes;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int diff = std::abs(int(out[i]) - int(want[i]));
        if (diff > d.most)
            d = {diff, int(i / 4 % std::size_t(w)), int(i / 4 / std::size_t(w))};
    }
    return d;
}

std::string describe(const EndsDifference& d)
{
    std::ostringstream s;
    s << d.most << "/255 (at " << d.x << ", " << d.y << " from the top left)";
    return s.str();
}

// The luma fades are made to show the first tones of the incoming picture (grey levels above 0.7,
// or below 0.3 for dark first) in part already at the start; over mid-tones they start cleanly.
bool startsWithItsExtremeTones(const TransitionPreset& p)
{
    return p.engine == "luma";
}

class TransitionPresetEnds : public testing::TestWithParam<const TransitionPreset*> { };

TEST_P(TransitionPresetEnds, StartOnTheOutgoingClipAndEndOnTheIncomingOne)
{
    const TransitionPreset& preset = *GetParam();
    const TransitionEngine* engine = Transitions::find(preset.engine);
    ASSERT_NE(engine, nullptr) << preset.engine;
    for (const RenderSize size : {RenderSize {640, 360}, RenderSize {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(int(size.width)) + "×" + std::to_string(int(size.height)));
        const Pictures& pic = picturesFor(size);
        const Picture& startTo = startsWithItsExtremeTones(preset) ? pic.midTo : pic.to;
        const EndsDifference start = compareEnds(
            engine->render(pic.from.image, startTo.image, 0, size, preset.params), pic.from, size);
        EXPECT_LE(start.most, kTolerance) << "at progress 0: " << describe(start);
        const EndsDifference end
            = compareEnds(engine->render(pic.from.image, pic.to.image, 1, size, preset.params), pic.to, size);
        EXPECT_LE(end.most, kTolerance) << "at progress 1: " << describe(end);
    }
}

INSTANTIATE_TEST_SUITE_P(All, TransitionPresetEnds, testing::ValuesIn([] {
    std::vector<const TransitionPreset*> all;
    for (const TransitionPreset& p : Transitions::presets())
        all.push_back(&p);
    return all;
}()),
    [](const testing::TestParamInfo<const TransitionPreset*>& i) {
        std::string name;
        for (const char c : i.param->name)
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });
} // namespace

} // namespace tx
