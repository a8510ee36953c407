// The gain of a clip's fades at a clip-local time, shared by the picture (opacity) and the sound
// (volume) so that both fade alike. Allocation-free: the audio render thread calls it per sample.
#pragma once

#include <algorithm>

namespace tx {

struct FadeGain {
    double in = 1; // the fade in's factor: local / fadeIn over the fade, 1 after it
    double out = 1; // the fade out's factor: (duration − local) / fadeOut over the fade, 1 before it

    // Fade lengths and `local` in seconds from the clip's start; a length of 0 or less is no fade.
    // The factors never fall below 0; each is 1 outside its own fade.
    static FadeGain at(double fadeIn, double fadeOut, double duration, double local)
    {
        FadeGain g;
        if (fadeIn > 0 && local < fadeIn)
            g.in = std::max(0.0, local / fadeIn);
        if (fadeOut > 0 && local > duration - fadeOut)
            g.out = std::max(0.0, (duration - local) / fadeOut);
        return g;
    }
};

} // namespace tx
