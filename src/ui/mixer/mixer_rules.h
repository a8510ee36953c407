// The rules every mixer surface shares: which tracks are channels, the decibel read-out of a
// gain, the pan knob's caption, and the snapping of pan and master values on write. Pure
// functions of project values.
#pragma once

#include "model/project.h"

#include <QList>
#include <QString>
#include <optional>

namespace tx::MixerRules {

// In timeline order: every audio track, and every video track with at least one media clip that
// is not muted and whose media item exists and has sound.
QList<Track> channels(const Project& project);
// "%+.1f dB" of a linear gain raised to at least 0.0001: 0 → "-80.0 dB", 1 → "+0.0 dB".
QString dbText(double gain);
// "PAN %+.0f" of pan · 100 (absent: 0).
QString panCaption(const std::optional<double>& pan);
// What a pan move stores: none within 0.02 of the centre.
std::optional<double> snappedPan(double value);
// What a master fader move stores: none within 0.01 of unity.
std::optional<double> snappedMaster(double value);

} // namespace tx::MixerRules
