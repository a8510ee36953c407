// Clip blocks copied from their kept pictures look like blocks drawn afresh, whatever their
// sub-pixel position, and a picture is made again exactly when something its block shows changes.
#include "support/editor_fixture.h"

#include "editor/viewport.h"
#include "ui/theme/look.h"
#include "ui/timeline/clip_block.h"
#include "ui/timeline/clip_block_cache.h"
#include "ui/timeline/lane_painter.h"

#include <QPainter>
#include <functional>

namespace tx::test {

namespace {

// Three adjoining clips on track 2 give the painter different things to draw: one with a fade-in,
// one with a transition and an effect, both on the same movie, and a title without media. The
// tests paint them into an image, with or without a cache, and read the cache's counters.
class BlockCacheTest : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        movie.duration = 20;
        movie.hasVideo = true;
        Project p;
        p.media = {movie};
        Clip a = makeClip("Interview", 0, 4, movie.id);
        a.fadeIn = 0.5;
        Clip b = makeClip("B-roll", 4, 3, movie.id);
        b.transitionIn = TransitionInstance {};
        b.transitionIn->duration = 1;
        b.effects = {EffectInstance {}};
        Clip c = makeClip("Title", 7, 2);
        c.kind = Clip::ClipKind::title;
        p.tracks[2].clips = {a, b, c};
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->viewport().setPps(60);
        // The callback reads the member when it is called, so a test can swap the pictures after
        // setup and the next paint sees the new ones.
        services.thumbs = [this](const MediaItem&) { return thumbs; };
    }

    const Track& track() const { return model->project().tracks[2]; }

    // Every block of the track drawn at x offset `shift` over a lane-coloured background.
    QImage paint(ClipBlockCache* cache, double shift)
    {
        QImage image(900, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(38, 38, 42));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const LanePainter painter(
            model->project(), model->selection(), model->offline(), model->viewport(), look, services, cache);
        for (const Clip& clip : track().clips) {
            // At 60 points per second the blocks begin at x = 10, 250 and 430 plus the shift, and
            // the last ends at 550, inside the 900 wide image. Those bases are whole numbers, so
            // the fraction of the shift alone decides the sub-pixel phase.
            const QRectF box(clip.start * model->viewport().pps() + shift + 10, 10.5,
                ClipBlock::width(clip, model->viewport().pps()), 56);
            painter.clip(p, clip, track(), box);
        }
        p.end();
        // The cache ages its pictures by finished paints, so each paint that uses it has to be
        // closed with one call.
        if (cache)
            cache->endPaint();
        return image;
    }

    // Largest difference in one colour channel at one pixel. Both images must have the same size;
    // alpha is left out because the background is opaque.
    static int maxDifference(const QImage& a, const QImage& b)
    {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q))});
            }
        return worst;
    }

    MediaItem movie;
    QList<QImage> thumbs;
    TimelineDropServices services;
    Look look = Look::studio();
};

TEST_F(BlockCacheTest, CopiedBlocksMatchDrawnOnesAtEveryPhase)
{
    QImage tile(48, 30, QImage::Format_RGB32);
    tile.fill(QColor(20, 200, 90));
    thumbs = {tile};
    for (bool selected : {false, true}) {
        model->setSelection(selected ? Selection::clip(track().clips[0].id) : Selection::none());
        for (double shift : {0.0, 0.25, 0.5, 0.75, 3.4}) {
            // A new cache for each shift starts the count at zero: the first cached paint makes
            // three pictures and the second must add none.
            ClipBlockCache cache;
            const QImage drawn = paint(nullptr, shift);
            const QImage made = paint(&cache, shift);
            const QImage copied = paint(&cache, shift);
            EXPECT_EQ(cache.made(), 3) << "shift " << shift;
            // Going through a picture adds a compositing step, so rounding may move a channel by
            // up to two levels. Two paints from the same picture have no such excuse and must be
            // identical.
            EXPECT_LE(maxDifference(drawn, made), 2) << "shift " << shift << " selected " << selected;
            EXPECT_EQ(maxDifference(made, copied), 0) << "shift " << shift;
        }
    }
}

TEST_F(BlockCacheTest, APictureIsMadeAgainOnlyWhenItsBlockChanges)
{
    struct Case {
        const char* change;
        std::function<void()> apply;
        double shift;
        int made;
    };
    // The cases build on each other: they share one cache, and each starts from the project, zoom
    // and shift the previous one left. Reordering them changes the expected counts. New thumbnails
    // touch only the two movie clips, hence 2; zooming from 60 to 61 widens all three blocks (the
    // first from 240 to 244), hence 3.
    const std::vector<Case> cases {
        {"nothing", [] {}, 0, 0},
        {"whole-point scroll", [] {}, 12, 0},
        {"half-point scroll", [] {}, 12.5, 3},
        {"rename",
            [&] {
                Project p = model->project();
                p.tracks[2].clips[1].name = "Cutaway";
                (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
            },
            12.5, 1},
        {"select", [&] { model->setSelection(Selection::clip(track().clips[2].id)); }, 12.5, 1},
        {"thumbnails arrive",
            [&] {
                QImage tile(48, 30, QImage::Format_RGB32);
                tile.fill(Qt::red);
                thumbs = {tile};
            },
            12.5, 2},
        {"zoom", [&] { model->viewport().setPps(61); }, 12.5, 3},
    };
    ClipBlockCache cache;
    // Fills the cache first, so that the case without a change can expect zero.
    paint(&cache, 0);
    for (const Case& c : cases) {
        c.apply();
        const int before = cache.made();
        paint(&cache, c.shift);
        EXPECT_EQ(cache.made() - before, c.made) << c.change;
    }
}

TEST_F(BlockCacheTest, UnusedPicturesAreDroppedAndWideBlocksAreNotKept)
{
    ClipBlockCache cache;
    paint(&cache, 0);
    EXPECT_GT(cache.bytes(), 0);
    // The condition is <=, so this ends one paint more than the cache keeps an unused picture for.
    for (std::uint64_t i = 0; i <= ClipBlockCache::keptPaints; ++i)
        cache.endPaint();
    EXPECT_EQ(cache.bytes(), 0);

    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    EXPECT_TRUE(ClipBlockCache::fits(p, QSizeF(ClipBlockCache::maxWidth, 56)));
    EXPECT_FALSE(ClipBlockCache::fits(p, QSizeF(ClipBlockCache::maxWidth + 1, 56)));
    // A rotated painter is refused even for a block well under the width limit.
    p.rotate(10);
    EXPECT_FALSE(ClipBlockCache::fits(p, QSizeF(100, 56)));
}

} // namespace

} // namespace tx::test
