// One entry of the catalogue effects: code, names, parameters in kernel slot order, presets and
// the kernel factory.
#pragma once

#include "audio/fx_param.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tx {

class FXKernel;

// The first four UTF-8 bytes of s (fewer when shorter) packed big-endian: "ABCD" is 0x41424344.
std::uint32_t fourCC(const QString& s);

struct FXSpec {
    QString code; // four characters, unique in the catalogue; stored in AudioFX::harmonvale
    QString name;
    QString category;
    QString summary;
    QList<FXParam> params; // parameter i is slot i of the kernel's parameter array
    QList<std::pair<QString, QList<float>>> presets; // values in parameter order
    std::function<std::unique_ptr<FXKernel>(int paramCount)> make;
    bool cantrelle = false;

    std::uint32_t subType() const { return fourCC(code); }
};

} // namespace tx
