/*
 * Turns a scale index into a list of pitch classes, then uses that list to snap a pitch or to step
 * a note. snap() and move() reduce notes to pitch classes above the key, so one table serves all
 * twelve keys.
 */
#include "audio/kernels/fx_scales.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tx::FXScales {

namespace {

// Pitch classes above the key, padded to twelve; a constant table, so that the render thread never
// builds it (a lazily built table would allocate on the first voiced block).
struct Notes {
    std::array<int, 12> pcs;
    std::size_t count;
};

// Row order must match names(), and the upper clamp in scale() must stay at the last row.
constexpr std::array<Notes, 9> notes {{
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
    {{0, 2, 4, 5, 7, 9, 11}, 7},
    {{0, 2, 3, 5, 7, 8, 10}, 7},
    {{0, 3, 5, 7, 10}, 5},
    {{0, 2, 4, 7, 9}, 5},
    {{0, 3, 5, 6, 7, 10}, 6},
    {{0, 2, 3, 5, 7, 8, 11}, 7},
    {{0, 2, 3, 5, 7, 9, 10}, 7},
    {{0, 2, 4, 5, 7, 9, 10}, 7},
}};

// The second remainder lifts negative values: -1 gives 11, where C++'s % alone gives -1.
int pitchClass(int n)
{
    return ((n % 12) + 12) % 12;
}

bool contains(std::span<const int> scale, int pc)
{
    return std::find(scale.begin(), scale.end(), pc) != scale.end();
}

} // namespace

const QStringList& names()
{
    static const QStringList n {QStringLiteral("Chromatic"), QStringLiteral("Major"), QStringLiteral("Minor"),
        QStringLiteral("Minor Pentatonic"), QStringLiteral("Major Pentatonic"), QStringLiteral("Blues"),
        QStringLiteral("Harmonic Minor"), QStringLiteral("Dorian"), QStringLiteral("Mixolydian")};
    return n;
}

std::span<const int> scale(float index)
{
    const float r = std::round(index); // halves away from zero
    // A NaN would pass through the clamp, and converting it to int is undefined, so it selects row
    // 0.
    const int j = std::isnan(r) ? 0 : int(std::clamp(r, 0.0f, 8.0f));
    const Notes& n = notes[std::size_t(j)];
    return std::span<const int>(n.pcs.data(), n.count);
}

double snap(double midi, int key, std::span<const int> scale)
{
    const int base = int(std::floor(midi));
    bool found = false;
    int best = 0;
    for (int n = base - 3; n <= base + 3; ++n) {
        if (!contains(scale, pitchClass(n - key)))
            continue;
        // The strict comparison keeps the earlier, lower note on a tie: in C major 61.0 gives 60,
        // not 62.
        if (!found || std::fabs(n - midi) < std::fabs(best - midi)) {
            best = n;
            found = true;
        }
    }
    return found ? double(best) : std::round(midi);
}

int move(int note, int steps, int key, std::span<const int> scale)
{
    if (steps == 0)
        return note;
    const int pc = pitchClass(note - key);
    const auto it = std::find(scale.begin(), scale.end(), pc);
    if (it == scale.end())
        return note + steps;
    const int count = int(scale.size());
    int j = int(it - scale.begin()) + steps;
    int octave = 0;
    while (j < 0) {
        --octave;
        j += count;
    }
    while (j >= count) {
        ++octave;
        j -= count;
    }
    // In C major, 64 moved by -3 goes from position 2 to -1, which wraps to 6 an octave down: 60 +
    // 11 - 12 = 59.
    return (note - pc) + scale[std::size_t(j)] + 12 * octave;
}

} // namespace tx::FXScales
