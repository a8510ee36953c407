// Internal to the media layer: one libswscale conversion run as horizontal bands of its output,
// each band on a scaler context of its own, spread over the work pool. Any number of bands gives
// the same bytes as one pass. Each band's rows are computed from the whole source, except for
// output with vertically subsampled chroma (4:2:0), which libswscale's band calls do not reproduce
// exactly: when such a conversion keeps the height, each band converts its rows with a margin
// around them as a picture of its own, and keeps only its rows (interior rows don't see the
// margin's edges). 4:2:0 output that changes the height or has an odd one is converted in one
// pass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace tx::ff {

class SlicedScaler {
public:
    struct Setup {
        int srcWidth = 0, srcHeight = 0, srcFormat = -1;
        int dstWidth = 0, dstHeight = 0, dstFormat = -1;
        int flags = 0;
        // SWS_CS_* matrices and ranges (1: full) of each side; an RGB side's are not read.
        int srcMatrix = 0, srcFullRange = 0;
        int dstMatrix = 0, dstFullRange = 0;
        bool operator==(const Setup&) const = default;
    };

    SlicedScaler() = default;
    ~SlicedScaler();
    SlicedScaler(const SlicedScaler&) = delete;
    SlicedScaler& operator=(const SlicedScaler&) = delete;

    // Converts `src` (a frame of the setup's source size and format) into the planes of `dst`.
    // bands 0 picks bandsFor(); 1 converts on the calling thread in one call. `afterBand` runs on
    // each band's thread once its rows [first, first + count) are written. False when a scaler
    // can't be made or fails.
    bool scale(const Setup& setup, const AVFrame& src, std::uint8_t* const dst[4], const int dstStride[4],
        int bands, const std::function<void(int first, int count)>& afterBand = {});

    // Bands for a picture of `rows` output rows: one per thread of the shared work pool (and its
    // caller), none shorter than 32 rows.
    static int bandsFor(int rows);

    // A frame over planes it does not own (the scaler's frame calls want counted buffers; these
    // release nothing). Null when out of memory.
    static std::unique_ptr<AVFrame, void (*)(AVFrame*)> borrow(
        int width, int height, int format, const std::uint8_t* const data[4], const int stride[4]);

private:
    bool prepare(const Setup& setup, int count);
    void release();

    // A band of the overlapped split: its scaler converts source rows [first, first + rows), the
    // band's own and the margins around them, as a picture of its own into `scratch`, from which
    // the band's own rows are copied out.
    struct Piece {
        SwsContext* context = nullptr;
        AVFrame* scratch = nullptr;
        int first = 0, rows = 0;
    };
    bool scaleOverlapped(const AVFrame& src, std::uint8_t* const dst[4], const int dstStride[4], int bandRows,
        const std::function<void(int, int)>& afterBand);
    bool preparePieces(int bandRows);
    void releasePieces();

    Setup setup_;
    std::vector<SwsContext*> contexts_; // one per band, all of setup_
    std::vector<Piece> pieces_; // the overlapped split of setup_ into bands of pieceBandRows_
    int pieceBandRows_ = 0;
};

} // namespace tx::ff
