// Runs a catalogue kernel the way the driver does: defaults, then the given values with one change
// call each, prepared at a rate with 4096-frame blocks.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

#include <QMap>
#include <memory>
#include <vector>

namespace tx::test {

inline std::unique_ptr<FXKernel> makeKernel(
    const FXSpec& effectDef, double sr, const QMap<QString, float>& values = {})
{
    std::unique_ptr<FXKernel> k = effectDef.make(int(effectDef.params.size()));
    for (int i = 0; i < int(effectDef.params.size()); ++i)
        k->setParam(i, effectDef.params[i].def);
    k->prepare(sr, 4096);
    for (int i = 0; i < int(effectDef.params.size()); ++i) {
        const FXParam& p = effectDef.params[i];
        if (values.contains(p.id)) {
            k->setParam(i, std::min(p.max, std::max(values[p.id], p.min)));
            k->parametersChanged(i);
        }
    }
    return k;
}

// In place, in blocks of at most `block` frames.
inline void processStereo(FXKernel& k, std::vector<float>& l, std::vector<float>& r, int block = 512)
{
    for (std::size_t at = 0; at < l.size(); at += std::size_t(block)) {
        const int n = int(std::min<std::size_t>(std::size_t(block), l.size() - at));
        k.process(l.data() + at, r.data() + at, n);
    }
}

} // namespace tx::test
