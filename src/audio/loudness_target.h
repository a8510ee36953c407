// The loudness a clip is normalised to. The raw value is also the menu text (with U+2212 minus).
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tx {

enum class LoudnessTarget { youtube, podcast, broadcast, peak };

QString rawValue(LoudnessTarget target);
std::optional<LoudnessTarget> loudnessTargetFromRaw(const QString& raw);
// Integrated loudness target in LUFS; none for `peak`, which normalises the sample peak.
std::optional<double> lufs(LoudnessTarget target);
const QList<LoudnessTarget>& allLoudnessTargets();

} // namespace tx
