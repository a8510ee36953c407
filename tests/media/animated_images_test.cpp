/*
 * Checks how animated pictures are read, timed and cached, using tiny files built byte by byte or
 * encoded on the spot. The GIF and TIFF builders give frames of known grey levels, the fixture
 * writes them to a temporary directory, and the tests ask AnimatedImages for a frame at a time and
 * compare its first pixel. Timing is also tested without files, through position and indexAt. The
 * frame cache and its byte budget are shared by the whole process, so a test that lowers the
 * budget must put it back.
 */
#include "media/animated_images.h"

#include "platform/image/image_renderer.h"
#include "support/scoped_switch.h"
#include "support/test_support.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace tx {
namespace {

// Low byte first, the order both GIF and the "II" form of TIFF use.
void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, int(v & 0xffff));
    put16(b, int(v >> 16));
}

// A 1×1 GIF whose frames alternate black and white; a delay in centiseconds per frame, none for
// a frame without a graphic control block.
QByteArray gif(const std::vector<std::optional<int>>& delays)
{
    QByteArray b("GIF89a");
    put16(b, 1);
    put16(b, 1);
    // The lengths are passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    b.append("\x80\x00\x00", 3); // a global table of two colours
    b.append("\x00\x00\x00\xff\xff\xff", 6);
    b.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (std::size_t i = 0; i < delays.size(); ++i) {
        // An empty delay leaves the whole block out, which is a different input from a block with
        // delay 0.
        if (delays[i]) {
            b.append("\x21\xf9\x04\x00", 4);
            put16(b, *delays[i]);
            b.append("\x00\x00", 2);
        }
        b.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // LZW with 2-bit codes: clear, the pixel's colour, end, as three 3-bit codes.
        b.append(i % 2 ? "\x02\x02\x4c\x01\x00" : "\x02\x02\x44\x01\x00", 5);
    }
    b.append('\x3b');
    return b;
}

// A little-endian TIFF of 1×1 grey pages.
QByteArray tiff(const std::vector<quint8>& pages)
{
    QByteArray b("II*\0", 4);
    put32(b, 8);
    // A directory is a 2-byte count, nine 12-byte entries and a 4-byte link to the next: 2 + 108 +
    // 4 = 114 bytes.
    constexpr int entries = 9, ifdSize = 2 + entries * 12 + 4;
    // The pixels follow all the directories: with three pages they start at 8 + 3 · 114 = 350, and
    // page i has its single byte at 350 + i.
    const quint32 pixelsAt = 8 + quint32(pages.size()) * ifdSize;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        put16(b, entries);
        // The value always fills four bytes; in little-endian order a 16-bit value (type 3) sits
        // in the first two, so one path serves both types. TIFF wants the entries in ascending tag
        // order.
        auto entry = [&](int tag, int type, quint32 value) {
            put16(b, tag);
            put16(b, type);
            put32(b, 1);
            put32(b, value);
        };
        entry(256, 3, 1); // width
        entry(257, 3, 1); // height
        entry(258, 3, 8); // bits per sample
        entry(259, 3, 1); // no compression
        entry(262, 3, 1); // black is zero
        entry(273, 4, pixelsAt + quint32(i)); // strip offset
        entry(277, 3, 1); // samples per pixel
        entry(278, 3, 1); // rows per strip
        entry(279, 4, 1); // strip bytes
        // The link to the next directory, 0 after the last page. For three pages the links are
        // 122, 236 and 0.
        put32(b, i + 1 < pages.size() ? 8 + quint32(i + 1) * ifdSize : 0);
    }
    for (quint8 p : pages)
        b.append(char(p));
    return b;
}

class Animated : public testing::Test {
protected:
    // The frame cache's byte budget while the switch lives; the default after.
    static test::ScopedSwitch byteBudget(qint64 bytes)
    {
        // The caller must keep the returned switch in a named variable; a discarded one would end
        // at once and bring the default back.
        return test::ScopedSwitch([bytes] { AnimatedImages::setByteBudget(bytes); },
            [] { AnimatedImages::setByteBudget(AnimatedImages::defaultByteBudget); });
    }

    // The file is closed, and so flushed, when f goes out of scope, before the caller gets to read
    // the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir->path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString make(const QString& name, const QStringList& args)
    {
        const QString path = dir->path() + "/" + name;
        EXPECT_TRUE(test::makeMedia(path, args));
        return path;
    }
    // The grey level of a frame's top-left pixel.
    static int grey(const std::optional<Image>& image)
    {
        // No grey level is negative, so a missing frame can't pass for a black one.
        if (!image)
            return -1;
        return qRed(ImageRenderer().renderToQImage(*image, PixelRect {0, 0, 1, 1}).pixel(0, 0));
    }

    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
};

TEST_F(Animated, GifDelaysBelowTwoHundredthsPlayATenth)
{
    // The delays 10, 0 and 5 count as 0.1, 0.1 and 0.05 s: the frames start at 0, 0.1 and 0.2 and
    // the total is 0.25. The 5 is kept because it is not below two hundredths.
    const auto anim = AnimatedImages::load(write("d.gif", gif({10, 0, 5})));
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frameCount(), 3);
    EXPECT_NEAR(anim->times[0], 0, 1e-9);
    EXPECT_NEAR(anim->times[1], 0.1, 1e-9);
    EXPECT_NEAR(anim->times[2], 0.2, 1e-9);
    EXPECT_NEAR(anim->total, 0.25, 1e-9);
    EXPECT_EQ(anim->size, QSize(1, 1));

    // Frames without a control block last a tenth each as well, hence 0.2 s for two.
    const auto plain = AnimatedImages::info(write("n.gif", gif({std::nullopt, std::nullopt})));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frames, 2);
    EXPECT_NEAR(plain->duration, 0.2, 1e-9);
}

TEST_F(Animated, EveryMultiPictureFormatCountsAndAStillDoesNot)
{
    // Ten frames a second for 0.3 s make three frames. The TIFF pages carry no timing and are
    // expected to last a tenth each, so all three files total 0.3 s.
    const QStringList source {"-f", "lavfi", "-i", "testsrc2=size=32x32:rate=10:duration=0.3"};
    const QString apng = make("a.png", source + QStringList {"-f", "apng", "-plays", "0"});
    const QString webp = make("a.webp", source + QStringList {"-c:v", "libwebp_anim", "-loop", "0"});
    const QString still = make("s.png", source + QStringList {"-frames:v", "1"});
    const QString pages = write("p.tif", tiff({0, 255, 0}));
    for (const QString& path : {apng, webp, pages}) {
        EXPECT_TRUE(AnimatedImages::isAnimated(path)) << path.toStdString();
        const auto anim = AnimatedImages::load(path);
        ASSERT_TRUE(anim) << path.toStdString();
        // The WebP encoder may fold a frame into the one before it, lengthening that one.
        EXPECT_GE(anim->frameCount(), 2) << path.toStdString();
        EXPECT_NEAR(anim->total, 0.3, 1e-6) << path.toStdString();
    }
    EXPECT_EQ(AnimatedImages::load(apng)->frameCount(), 3);
    EXPECT_EQ(AnimatedImages::load(pages)->frameCount(), 3);
    EXPECT_EQ(AnimatedImages::info(apng)->size, QSize(32, 32));
    // 0.15 s falls in the second page, the only white one.
    EXPECT_EQ(grey(AnimatedImages::frame(pages, 0.15, "loop", 1)), 255);
    EXPECT_FALSE(AnimatedImages::isAnimated(still));
    EXPECT_FALSE(AnimatedImages::info(still));
    EXPECT_FALSE(AnimatedImages::isAnimated(dir->path() + "/missing.gif"));
}

TEST_F(Animated, AtMostAThousandFramesAreRead)
{
    // The file holds 1500 frames of 0.04 s, 60 s in all; the total covers just the 1000 that are
    // read, 40 s.
    const auto anim = AnimatedImages::load(write("long.gif", gif(std::vector<std::optional<int>>(1500, 4))));
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->frameCount(), 1000);
    EXPECT_NEAR(anim->total, 40, 1e-6);
}

// An empty p means that no frame is shown at that time.
struct PositionCase {
    const char* name;
    const char* mode;
    double local, speed;
    std::optional<double> p;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PositionCase; without it a failure would print the raw bytes.
void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Positions : public testing::TestWithParam<PositionCase> { };

TEST_P(Positions, InOnePassOfTwoSeconds)
{
    const auto& c = GetParam();
    const auto p = AnimatedImages::position(2, c.local, c.mode, c.speed);
    // Stops here on a mismatch, so that neither optional is dereferenced while empty.
    ASSERT_EQ(p.has_value(), c.p.has_value());
    if (p) {
        EXPECT_NEAR(*p, *c.p, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Positions,
    testing::Values(PositionCase {"OnceBeforeTheEnd", "once", 1.9, 1, 1.9},
        PositionCase {"OnceAtTheEnd", "once", 2.0, 1, std::nullopt},
        PositionCase {"HoldLongAfter", "hold", 10, 1, 2 - 1e-4},
        PositionCase {"PingpongBack", "pingpong", 2.5, 1, 1.4999},
        PositionCase {"PingpongAround", "pingpong", 4.0, 1, 0.0}, PositionCase {"Loop", "loop", 5.5, 1, 1.5},
        PositionCase {"UnknownModeLoops", "sideways", 5.5, 1, 1.5},
        PositionCase {"SpeedZeroIsTheSlowest", "loop", 10, 0, 0.5},
        PositionCase {"NegativeTimeIsTheStart", "loop", -3, 1, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimatedIndex, TheLastFrameStartingAtOrBefore)
{
    // A frame's own start time belongs to it, so 0.2 gives 2; times outside the list go to the
    // first or last frame.
    const std::vector<double> times {0, 0.1, 0.2};
    EXPECT_EQ(AnimatedImages::indexAt(times, 0), 0);
    EXPECT_EQ(AnimatedImages::indexAt(times, 0.15), 1);
    EXPECT_EQ(AnimatedImages::indexAt(times, 0.2), 2);
    EXPECT_EQ(AnimatedImages::indexAt(times, 9), 2);
    EXPECT_EQ(AnimatedImages::indexAt(times, -1), 0);
}

TEST_F(Animated, FramesDroppedForTheBudgetAreDecodedAgainTheSame)
{
    // 40 frames 0.1 s apart, black on even frames and white on odd ones.
    const QString path = write("b.gif", gif(std::vector<std::optional<int>>(40, 10)));
    // The reference values, read under the default budget. The added 0.05 aims at the middle of a
    // frame, so rounding in i * 0.1 can't select its neighbour.
    std::vector<int> roomy;
    for (int i = 0; i < 40; ++i)
        roomy.push_back(grey(AnimatedImages::frame(path, i * 0.1 + 0.05, "loop", 1)));
    const auto budget = byteBudget(4); // one 1×1 frame
    // Checked before any new request: lowering the budget must itself drop the frames cached
    // above.
    EXPECT_LE(AnimatedImages::cachedBytes(), 4);
    // With room for one frame, going backwards makes each request need a frame that is no longer
    // held.
    for (int i = 39; i >= 0; --i) {
        EXPECT_EQ(grey(AnimatedImages::frame(path, i * 0.1 + 0.05, "loop", 1)), roomy[i]) << i;
        EXPECT_EQ(roomy[i], i % 2 ? 255 : 0) << i;
    }
    EXPECT_LE(AnimatedImages::cachedBytes(), 4);
    // The 40 frames last 4 s, so at 4.5 s a single pass is over.
    EXPECT_FALSE(AnimatedImages::frame(path, 4.5, "once", 1));
}

TEST_F(Animated, WorkersAskingAtOnceUnderATightBudgetGetTheRightFrames)
{
    const QString path = write("w.gif", gif(std::vector<std::optional<int>>(40, 10)));
    // Room for four 1×1 frames of 4 bytes, far fewer than the 40 the workers ask for.
    const auto budget = byteBudget(16);
    std::vector<std::thread> workers;
    std::atomic<int> wrong {0};
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 40; ++i) {
                // 7 and 40 have no common factor, so each worker visits all 40 frames once, in a
                // scattered order. The offset w * 3 keeps the workers on different frames at the
                // same step: at i = 6, worker 0 asks for frame 2 and worker 1 for frame 5.
                const int frame = (i * 7 + w * 3) % 40;
                if (grey(AnimatedImages::frame(path, frame * 0.1 + 0.05, "loop", 1)) != (frame % 2 ? 255 : 0))
                    ++wrong;
            }
        });
    // The workers hold references to path and wrong, so they must finish before the count is read
    // and the locals go away.
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(AnimatedImages::cachedBytes(), 16);
}

} // namespace
} // namespace tx
