// Runs a catalogue kernel the way the driver does: defaults, then the given values with one change
// call each, prepared at a rate with 4096-frame blocks.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

#include <QMap>
#include <algorithm>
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
        const ParamDescriptor& p = effectDef.params[std::size_t(i)];
        const QString key = QString::fromStdString(p.key);
        if (values.contains(key)) {
            k->setParam(i, float(std::min(p.max, std::max(double(values[key]), p.min))));
            k->setParameters(i);
        }
    }
    return k;
}

// Every parameter of the entry at the named preset's value, or at its default where the preset
// leaves it out; empty when the entry has no such preset.
inline QMap<QString, float> presetValues(const FXSpec& effectDef, const QString& name)
{
    QMap<QString, float> out;
    const auto preset = std::find_if(effectDef.presets.begin(), effectDef.presets.end(),
        [&](const FXPreset& p) { return p.name == name; });
    if (preset == effectDef.presets.end())
        return out;
    for (const auto& [key, value] : withDefaults(preset->values, effectDef.params))
        out.insert(QString::fromStdString(key), float(value));
    return out;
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
