// How close to its target a player seek must land, before and after (the same both ways).
#pragma once

#include <limits>

namespace tx {

enum class SeekMode {
    exact, // every seek the user asks for directly; scrub settle and release
    near, // ordinary scrub steps; half a second either way
    loose, // fast scrub steps; any picture will do
};

// Tolerance in seconds.
inline double tolerance(SeekMode mode)
{
    switch (mode) {
    case SeekMode::exact:
        return 0.0;
    case SeekMode::near:
        return 0.5;
    case SeekMode::loose:
        return std::numeric_limits<double>::infinity();
    }
    return 0.0;
}

} // namespace tx
