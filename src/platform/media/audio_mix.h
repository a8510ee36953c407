// The mix settings of a composition's audio tracks. A track without parameters plays at volume 1,
// without a tap, with the spectral algorithm.
#pragma once

#include "platform/media/audio_mix_input_parameters.h"

#include <vector>

namespace tx {

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;

    const AudioMixInputParameters* parametersFor(std::int32_t trackID) const
    {
        for (const auto& p : inputParameters)
            if (p.trackID == trackID)
                return &p;
        return nullptr;
    }
};

} // namespace tx
