/*
 * Derives what a clip block shows from the clip, its track and the zoom (pps, points per second),
 * holding no state between calls. Times turn into points by multiplying with pps, and tileThumb()
 * goes the other way, from a tile's left edge back to a time in the media.
 */
#include "ui/timeline/clip_block.h"

#include "editor/timecode.h"
#include "model/track.h"

#include <algorithm>
#include <cmath>

namespace tx {

double ClipBlock::width(const Clip& clip, double pps, double trimL, double trimR)
{
    // At 10 pps a 2 s clip with trimL 5 is 15 points wide; with trimL 18 the remaining 2 are
    // raised to 6.
    return std::max(pps * clip.duration - trimL + trimR, minWidth);
}

bool ClipBlock::isOffline(const QSet<QUuid>& offline, const Clip& clip)
{
    // A clip without a mediaID is never offline.
    return clip.mediaID && offline.contains(*clip.mediaID);
}

double ClipBlock::opacity(const Track& track)
{
    return track.hidden || track.muted ? dimmed : 1;
}

double ClipBlock::fadeOpacity(const Clip& clip, bool selected)
{
    const bool fades = (clip.fadeIn && *clip.fadeIn > 0) || (clip.fadeOut && *clip.fadeOut > 0);
    return selected || fades ? 1 : 0.0001;
}

bool ClipBlock::showsVolumeLine(const Track& track, const Clip& clip)
{
    return track.kind == TrackKind::audio && clip.kind == Clip::ClipKind::media;
}

double ClipBlock::transitionShade(const Clip& clip, double pps)
{
    return clip.transitionIn ? pps * clip.transitionIn->duration : 0;
}

QList<ClipBlock::Badge> ClipBlock::badges(const Clip& clip, bool offline)
{
    QList<Badge> out;
    if (offline)
        out.append({Badge::Kind::offline, QStringLiteral("OFFLINE")});
    if (clip.transitionIn)
        out.append({Badge::Kind::transition, {}});
    out.append({Badge::Kind::name, clip.name});
    if (!clip.effects.isEmpty())
        out.append({Badge::Kind::effects, QStringLiteral("FX ") + QString::number(clip.effects.size())});
    if (const std::optional<QString> speed = clip.speedBadge())
        out.append({Badge::Kind::speed, *speed});
    if (clip.key.enabled)
        out.append({Badge::Kind::key, QStringLiteral("KEY")});
    if (clip.blend != BlendMode::normal)
        out.append({Badge::Kind::blend, label(clip.blend).toUpper()});
    return out;
}

QString ClipBlock::accessibilityLabel(const Clip& clip, bool offline, int fps)
{
    return clip.name + (offline ? QStringLiteral(", offline") : QString()) + QStringLiteral(", starts ")
        + Timecode::string(clip.start, fps) + QStringLiteral(", ") + QString::asprintf("%.1f", clip.duration)
        + QStringLiteral(" seconds");
}

int ClipBlock::tileCount(const Clip& clip, double pps, double height)
{
    const double tw = tileWidth(height);
    // Written as a negation so that a NaN height is caught as well as zero or less.
    if (!(tw > 0))
        return 1;
    // The extra tile covers the remainder: at height 40 a tile is 64 points, so a 200-point block
    // gives 3 + 1 = 4.
    const double n = std::floor(pps * clip.duration / tw) + 1;
    // Clamping comes before the cast, because converting a double too large for int is undefined.
    return int(std::clamp(n, 1.0, double(maxTiles)));
}

int ClipBlock::tileThumb(
    const Clip& clip, int i, double pps, double height, double mediaDuration, int thumbCount)
{
    // Without thumbnails the clamp below would have an upper bound of -1, under its lower one, and
    // a pps of 0 would divide by zero.
    if (thumbCount <= 0 || pps <= 0)
        return 0;
    const double lt = i * tileWidth(height) / pps;
    const double t = clip.sourceTime(lt) + clip.inPoint;
    // Time 6 s in 20 s of media with 10 thumbnails gives slot 3. A time at the very end gives 10,
    // which the clamp brings back to 9.
    const double k = std::floor(t / std::max(mediaDuration, 0.01) * thumbCount);
    return int(std::clamp(k, 0.0, double(thumbCount - 1)));
}

} // namespace tx
