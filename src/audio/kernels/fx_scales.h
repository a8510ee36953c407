// Musical scales of the tuning and harmony effects: pitch classes above the key, snapping a MIDI
// pitch to a scale and moving a note by scale steps.
#pragma once

#include <QStringList>
#include <span>

namespace tx::FXScales {

const QStringList& names();
// The pitch classes of scale round(index) (halves away from zero), clamped to the list.
std::span<const int> scale(float index);
// The nearest scale note within three semitones of floor(midi), the lower one on a tie; midi
// rounded when none qualifies.
double snap(double midi, int key, std::span<const int> scale);
// note moved by steps along the scale; chromatically when note is not in the scale.
int move(int note, int steps, int key, std::span<const int> scale);

} // namespace tx::FXScales
