#include "platform/media/picture_pool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tx::ff {

namespace {

// The strictest alignment libavcodec's SIMD code asks of a plane (AVX-512).
constexpr std::size_t kAlign = 64;
// Beyond a plane's last line, as libavcodec pads its own: motion compensation and edge emulation
// read a little past it.
constexpr std::size_t kPadding = 16 + kAlign - 1;

std::atomic<std::size_t> picturesMade {0};
std::atomic<std::size_t> bytesNow {0};

// How a picture lies in memory: the line stride and byte size of each plane (0: no such plane).
struct Layout {
    std::array<int, 4> linesize {};
    std::array<std::size_t, 4> size {};
    auto operator<=>(const Layout&) const = default;
};

// Idle buffers a layout keeps per plane, as a count of whole pictures: a few dozen MB of them, so
// that a decoder parked after a phase of large pictures, or the last frames of a long burst, leave
// no more than that behind; never fewer than three, which a steady decoder's allocations and
// releases alternate within.
constexpr std::size_t kIdleBytes = std::size_t(32) << 20;

std::size_t idleKept(const Layout& l)
{
    std::size_t picture = 0;
    for (const std::size_t s : l.size)
        picture += s;
    return std::clamp<std::size_t>(kIdleBytes / std::max<std::size_t>(picture, 1), 3, 8);
}

// The buffers of one plane size: those idle, and how many are out in frames. Outlives its layout's
// pool while buffers are out (then freed by the last one to come back).
struct PlanePool {
    std::size_t size = 0;
    std::size_t keep = 0;
    std::mutex mutex;
    std::vector<std::uint8_t*> idle; // under mutex, as the rest
    std::size_t out = 0;
    bool alive = true;

    static void freeBuffer(std::uint8_t* data, std::size_t size)
    {
        bytesNow.fetch_sub(size, std::memory_order_relaxed);
        std::free(data);
    }

    // A buffer back from its frame: kept idle while the pool lives and keeps fewer than `keep`.
    static void giveBack(void* opaque, std::uint8_t* data)
    {
        auto* pool = static_cast<PlanePool*>(opaque);
        bool last = false;
        {
            std::lock_guard lock(pool->mutex);
            --pool->out;
            if (pool->alive && pool->idle.size() < pool->keep) {
                pool->idle.push_back(data);
                return;
            }
            last = !pool->alive && pool->out == 0;
        }
        freeBuffer(data, pool->size);
        if (last)
            delete pool;
    }

    // An idle buffer or a new, uncleared one, wrapped for a frame; null when out of memory.
    AVBufferRef* get()
    {
        std::uint8_t* data = nullptr;
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                data = idle.back();
                idle.pop_back();
            }
            ++out;
        }
        if (!data) {
            void* p = nullptr;
            if (posix_memalign(&p, kAlign, size) == 0) {
                data = static_cast<std::uint8_t*>(p);
                picturesMade.fetch_add(1, std::memory_order_relaxed);
                bytesNow.fetch_add(size, std::memory_order_relaxed);
            }
        }
        AVBufferRef* ref = data ? av_buffer_create(data, size, giveBack, this, 0) : nullptr;
        if (!ref) {
            if (data)
                freeBuffer(data, size);
            std::lock_guard lock(mutex);
            --out;
        }
        return ref;
    }

    // Frees the idle buffers; those out still come back to be kept.
    void dropIdle()
    {
        std::vector<std::uint8_t*> drop;
        {
            std::lock_guard lock(mutex);
            drop.swap(idle);
        }
        for (std::uint8_t* data : drop)
            freeBuffer(data, size);
    }

    // The layout's pool goes: idle buffers are freed now, those out as they come back.
    void close()
    {
        std::vector<std::uint8_t*> drop;
        bool last = false;
        {
            std::lock_guard lock(mutex);
            alive = false;
            drop.swap(idle);
            last = out == 0;
        }
        for (std::uint8_t* data : drop)
            freeBuffer(data, size);
        if (last)
            delete this;
    }
};

// The buffers of one layout, one pool per plane.
struct LayoutPool {
    explicit LayoutPool(const Layout& l)
        : layout(l)
    {
        for (std::size_t i = 0; i < 4; ++i)
            if (l.size[i] > 0) {
                planes[i] = new PlanePool();
                planes[i]->size = l.size[i] + kPadding;
                planes[i]->keep = idleKept(l);
            }
    }
    ~LayoutPool()
    {
        for (PlanePool* p : planes)
            if (p)
                p->close();
    }
    LayoutPool(const LayoutPool&) = delete;
    LayoutPool& operator=(const LayoutPool&) = delete;

    Layout layout;
    std::array<PlanePool*, 4> planes {};
};

std::mutex registryMutex;

// The pools of the layouts some decoder uses now.
std::map<Layout, std::weak_ptr<LayoutPool>>& registry()
{
    static auto* pools = new std::map<Layout, std::weak_ptr<LayoutPool>>(); // outlives late decoders
    return *pools;
}

std::shared_ptr<LayoutPool> poolFor(const Layout& layout)
{
    std::lock_guard lock(registryMutex);
    auto& pools = registry();
    for (auto it = pools.begin(); it != pools.end();)
        it = it->second.expired() ? pools.erase(it) : std::next(it);
    std::weak_ptr<LayoutPool>& entry = pools[layout];
    if (auto pool = entry.lock())
        return pool;
    auto pool = std::make_shared<LayoutPool>(layout);
    entry = pool;
    return pool;
}

// The layout libavcodec's own pool gives a frame of this decoder: the dimensions aligned as the
// codec needs, and the width widened until every line stride meets the codec's alignment.
std::optional<Layout> layoutOf(AVCodecContext* c, const AVFrame* f)
{
    const auto format = AVPixelFormat(f->format);
    int w = f->width, h = f->height;
    int align[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(c, &w, &h, align);
    Layout layout;
    for (int tries = 0;; ++tries) {
        if (tries > 16 || av_image_fill_linesizes(layout.linesize.data(), format, w) < 0)
            return std::nullopt;
        w += w & ~(w - 1); // the lowest bit set: a coarser alignment for the next try
        bool unaligned = false;
        for (std::size_t i = 0; i < 4; ++i)
            unaligned = unaligned || (align[i] > 0 && layout.linesize[i] % align[i] != 0);
        if (!unaligned)
            break;
    }
    const ptrdiff_t strides[4]
        = {layout.linesize[0], layout.linesize[1], layout.linesize[2], layout.linesize[3]};
    if (av_image_fill_plane_sizes(layout.size.data(), format, h, strides) < 0)
        return std::nullopt;
    return layout;
}

// One decoder's hold on the pool of its present layout.
struct DecoderPictures {
    std::mutex mutex; // frame threads may ask from their own threads
    int format = -1, width = 0, height = 0;
    std::shared_ptr<LayoutPool> pool;
};

bool pooled(const AVCodecContext* c, const AVFrame* f)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    return c->codec && (c->codec->capabilities & AV_CODEC_CAP_DR1) && desc
        && !(desc->flags & AV_PIX_FMT_FLAG_HWACCEL) && f->format == c->pix_fmt && f->width > 0
        && f->height > 0;
}

// Under d.mutex: the pool for frames like f.
const std::shared_ptr<LayoutPool>& poolOf(DecoderPictures& d, AVCodecContext* c, const AVFrame* f)
{
    if (!d.pool || d.format != f->format || d.width != f->width || d.height != f->height) {
        const std::optional<Layout> layout = layoutOf(c, f);
        d.pool = layout ? poolFor(*layout) : nullptr;
        d.format = f->format;
        d.width = f->width;
        d.height = f->height;
    }
    return d.pool;
}

int getBuffer(AVCodecContext* c, AVFrame* f, int flags)
{
    auto* d = static_cast<DecoderPictures*>(c->opaque);
    if (!d || !pooled(c, f))
        return avcodec_default_get_buffer2(c, f, flags);
    std::shared_ptr<LayoutPool> pool;
    {
        std::lock_guard lock(d->mutex);
        pool = poolOf(*d, c, f);
    }
    if (!pool)
        return avcodec_default_get_buffer2(c, f, flags);
    for (std::size_t i = 0; i < 4; ++i) {
        if (!pool->planes[i])
            continue;
        f->buf[i] = pool->planes[i]->get();
        if (!f->buf[i]) {
            av_frame_unref(f);
            return AVERROR(ENOMEM);
        }
        f->data[i] = f->buf[i]->data;
        f->linesize[i] = pool->layout.linesize[i];
    }
    f->extended_data = f->data;
    return 0;
}

} // namespace

void usePooledPictures(AVCodecContext* ctx)
{
    if (!ctx || ctx->codec_type != AVMEDIA_TYPE_VIDEO || ctx->opaque)
        return;
    auto* d = new DecoderPictures();
    ctx->opaque = d;
    ctx->get_buffer2 = getBuffer;
    // The pool of the stream's declared size is held from now on, so that a decoder opened while
    // the one before it still lives takes over that one's buffers as it lets them go.
    AVFrame declared {};
    declared.format = ctx->pix_fmt;
    declared.width = std::max(ctx->width, ctx->coded_width);
    declared.height = std::max(ctx->height, ctx->coded_height);
    if (pooled(ctx, &declared)) {
        std::lock_guard lock(d->mutex);
        poolOf(*d, ctx, &declared);
    }
}

void releasePooledPictures(void* opaque)
{
    delete static_cast<DecoderPictures*>(opaque);
}

void releaseIdlePictures(const AVCodecContext* ctx)
{
    if (!usesPooledPictures(ctx))
        return;
    auto* d = static_cast<DecoderPictures*>(ctx->opaque);
    std::shared_ptr<LayoutPool> pool;
    {
        std::lock_guard lock(d->mutex);
        pool = d->pool;
    }
    if (pool)
        for (PlanePool* plane : pool->planes)
            if (plane)
                plane->dropIdle();
}

bool usesPooledPictures(const AVCodecContext* ctx)
{
    return ctx && ctx->get_buffer2 == getBuffer;
}

std::size_t pooledPicturesMade()
{
    return picturesMade.load(std::memory_order_relaxed);
}

std::size_t pooledPictureBytes()
{
    return bytesNow.load(std::memory_order_relaxed);
}

} // namespace tx::ff
