// One entry of the catalogue effects: code, names, parameters in kernel slot order, named presets
// and the kernel factory.
#pragma once

#include "audio/fx_param.h"
#include "model/param_descriptor.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tx {

class FXKernel;

// The first four UTF-8 bytes of s (fewer when shorter) packed big-endian: "ABCD" is 0x41424344.
std::uint32_t fourCC(const QString& s);

struct FXPreset {
    QString name;
    ParamValues values; // by parameter key; a parameter the preset leaves out keeps its default
};

// One value of a preset as the catalogue writes it: a float, the precision of a kernel slot, so
// that the value stored with an effect is the one the kernel plays.
struct FXPresetValue {
    const char* key;
    float value;
};

FXPreset fxPreset(const char* name, std::initializer_list<FXPresetValue> values);

struct FXSpec {
    QString code; // four characters, unique in the catalogue; stored in AudioFX::harmonvale
    QString name;
    QString category;
    QString summary;
    std::vector<ParamDescriptor> params; // parameter i is slot i of the kernel's parameter array
    std::vector<FXPreset> presets;
    std::function<std::unique_ptr<FXKernel>(int paramCount)> make;
    bool cantrelle = false;

    std::uint32_t subType() const { return fourCC(code); }
};

} // namespace tx
