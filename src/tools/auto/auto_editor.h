// Turns one recipe, the usable media of the bin, an optional song with its beats and the scene
// changes of the clips into the tracks of one Auto Edit version. A pure function of its arguments:
// the same arguments and seed make the same edit (only new identifiers differ). Any thread; reads
// only the immutable catalogues of transitions, looks, effect engines and title templates.
#pragma once

#include "model/media_item.h"
#include "model/track.h"
#include "tools/auto/auto_recipe.h"
#include "tools/auto/beat_analysis.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace tx {

class AutoEditor {
public:
    // The seeded generator of one edit: a 64-bit linear congruential state with an xor-shift
    // output, and the three draws every random choice of the edit is made from.
    struct RNG {
        std::uint64_t s = 0;

        std::uint64_t next();
        // Uniform in 0 ..< n (n ≥ 1): the high word of a 128-bit product, low words under
        // (2^64 − n) mod n rejected.
        std::uint64_t index(std::uint64_t n);
        // Uniform in the closed range a ... b: k/2^53 for k uniform in 0 ... 2^53.
        double real(double a, double b);
        // Fisher–Yates from the front.
        template <typename T> void shuffle(QList<T>& list)
        {
            const auto n = std::uint64_t(list.size());
            if (n < 2)
                return;
            for (std::uint64_t i = 0; i + 1 < n; ++i) {
                const std::uint64_t j = i + index(n - i);
                if (j != i)
                    list.swapItemsAt(qsizetype(i), qsizetype(j));
            }
        }
    };

    struct Shot {
        MediaItem media;
        double inPoint = 0;
        double length = 0;
    };

    using SceneMap = QHash<QUuid, QList<double>>; // media id → scene times, first entry 0

    // The tracks in display order ("Titles" when it holds a clip, "Video 1", "Video 2", "Music",
    // "Audio 2"); empty when no media item has video. fps has no influence on the result.
    static QList<Track> make(const AutoRecipe& recipe, const QList<MediaItem>& media,
        const std::optional<MediaItem>& music, const std::optional<Beats>& beats, const SceneMap& scenes,
        std::uint64_t seed, int fps);
};

} // namespace tx
