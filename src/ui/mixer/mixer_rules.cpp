/*
 * Picks the tracks that get a mixer strip and converts gain, pan and master values between their
 * stored form and what is shown.
 */
#include "ui/mixer/mixer_rules.h"

#include "audio/decibels.h"

#include <algorithm>
#include <cmath>

namespace tx::MixerRules {

QList<Track> channels(const Project& project)
{
    QList<Track> out;
    for (const Track& track : project.tracks) {
        bool sound = track.kind == TrackKind::audio;
        // The scan stops at the first clip that brings sound; an audio track skips it and counts
        // even when empty.
        for (int i = 0; !sound && i < track.clips.size(); ++i) {
            const Clip& clip = track.clips[i];
            if (clip.kind != Clip::ClipKind::media || clip.muted)
                continue;
            const std::optional<MediaItem> media = project.mediaItem(clip.mediaID);
            sound = media && media->hasAudio;
        }
        if (sound)
            out.append(track);
    }
    return out;
}

QString dbText(double gain)
{
    // The floor keeps the logarithm finite at zero gain; 0.5 gives "-6.0 dB".
    return QString::asprintf("%+.1f dB", gainToDB(float(std::max(gain, 0.0001))));
}

QString panCaption(const std::optional<double>& pan)
{
    return QString::asprintf("PAN %+.0f", pan.value_or(0) * 100);
}

std::optional<double> snappedPan(double value)
{
    // 0.015 is stored as no pan, while 0.02 is kept.
    if (std::abs(value) < 0.02)
        return std::nullopt;
    return value;
}

std::optional<double> snappedMaster(double value)
{
    if (std::abs(value - 1) < 0.01)
        return std::nullopt;
    return value;
}

} // namespace tx::MixerRules
