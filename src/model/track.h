// One row of the timeline with its clips and its sound mix settings.
#pragma once

#include "model/audio_fx.h"
#include "model/clip.h"
#include "model/track_kind.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace tx {

struct Track {
    QUuid id = QUuid::createUuid();
    TrackKind kind = TrackKind::video;
    QString name;
    QList<Clip> clips;
    bool muted = false;
    bool hidden = false;
    bool locked = false;
    bool solo = false;
    double volume = 1; // gain factor
    std::optional<std::int64_t> colorIndex; // palette index 0..7; other values show the kind's colour
    std::optional<bool> fxHidden;
    std::optional<double> pan; // -1 left .. +1 right
    std::optional<QList<AudioFX>> audioFX; // processing order

    friend bool operator==(const Track&, const Track&) = default;
};

} // namespace tx
