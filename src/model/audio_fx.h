// One audio effect of a clip's or a track's effect chain, as stored in the document. The tap
// engine keys its processors by `id`.
#pragma once

#include "model/audio_fx_kind.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace tx {

struct AudioFX {
    QUuid id = QUuid::createUuid();
    AudioFXKind kind = AudioFXKind::eq;
    bool enabled = true;
    // Parameter values by key; keys are not checked against the kind, missing ones read as defaults.
    QMap<QString, double> params;
    std::optional<QString> harmonvale; // catalogue effect code, for kind `harmonvale`

    friend bool operator==(const AudioFX&, const AudioFX&) = default;
};

} // namespace tx
