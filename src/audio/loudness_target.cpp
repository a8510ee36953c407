/*
 * Ties each loudness target to its text and its LUFS goal, and finds a target again from its text.
 * The text serves as the key, so rewording one makes strings saved with the old wording
 * unreadable. A new target needs a case in both switches and an entry in the list that the lookup
 * walks.
 */
#include "audio/loudness_target.h"

namespace tx {

QString rawValue(LoudnessTarget target)
{
    switch (target) {
    case LoudnessTarget::youtube:
        return QStringLiteral("YouTube / Spotify (\u221214 LUFS)");
    case LoudnessTarget::podcast:
        return QStringLiteral("Podcast (\u221216 LUFS)");
    case LoudnessTarget::broadcast:
        return QStringLiteral("Broadcast TV (\u221223 LUFS)");
    case LoudnessTarget::peak:
        return QStringLiteral("Peak to \u22121 dB");
    }
    return {};
}

std::optional<LoudnessTarget> loudnessTargetFromRaw(const QString& raw)
{
    // The match is exact: a text with an ASCII hyphen in place of U+2212 gives none.
    for (LoudnessTarget t : allLoudnessTargets())
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

std::optional<double> lufs(LoudnessTarget target)
{
    switch (target) {
    case LoudnessTarget::youtube:
        return -14.0;
    case LoudnessTarget::podcast:
        return -16.0;
    case LoudnessTarget::broadcast:
        return -23.0;
    case LoudnessTarget::peak:
        return std::nullopt;
    }
    return std::nullopt;
}

const QList<LoudnessTarget>& allLoudnessTargets()
{
    static const QList<LoudnessTarget> all {
        LoudnessTarget::youtube, LoudnessTarget::podcast, LoudnessTarget::broadcast, LoudnessTarget::peak};
    return all;
}

} // namespace tx
