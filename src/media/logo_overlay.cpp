#include "media/logo_overlay.h"

#include "editor/clip_scope.h"
#include "editor/editor_document.h"
#include "model/media_item.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QList<LogoCorner> LogoCorners::allCases
    = {LogoCorner::topLeft, LogoCorner::topRight, LogoCorner::bottomLeft, LogoCorner::bottomRight};

QString LogoCorners::rawValue(LogoCorner corner)
{
    switch (corner) {
    case LogoCorner::topLeft:
        return QStringLiteral("Top left");
    case LogoCorner::topRight:
        return QStringLiteral("Top right");
    case LogoCorner::bottomLeft:
        return QStringLiteral("Bottom left");
    case LogoCorner::bottomRight:
        return QStringLiteral("Bottom right");
    }
    return {};
}

std::optional<LogoCorner> LogoCorners::fromRawValue(const QString& text)
{
    for (LogoCorner c : allCases)
        if (rawValue(c) == text)
            return c;
    return std::nullopt;
}

void addLogoToTimeline(EditorDocument& model, const MediaItem& item, LogoCorner corner, bool safe)
{
    const Project& now = model.project();
    Clip clip;
    clip.mediaID = item.id;
    clip.name = item.name + QStringLiteral(" (logo)");
    clip.start = 0;
    clip.inPoint = 0;
    clip.duration = std::max(LogoOverlay::shortest, now.duration());
    clip.kind = Clip::ClipKind::media;

    // Project pixels; the renderer fits the picture into the frame, then applies scale.
    const double W = double(now.settings.width);
    const double H = double(now.settings.height);
    const bool sized = item.size.width > 0;
    const double w = sized ? item.size.width : LogoOverlay::assumedSide;
    const double h = sized ? item.size.height : LogoOverlay::assumedSide;
    double fit = std::min(H / h, W / w);
    // An empty frame fits nothing: leave the scale finite rather than dividing by zero.
    if (!(fit > 0) || !std::isfinite(fit))
        fit = 1;
    const double scale = LogoOverlay::widthShare * W / (w * fit);
    const double logoW = LogoOverlay::widthShare * W;
    const double logoH = h * fit * scale;
    const double m = (safe ? LogoOverlay::safeMargin : LogoOverlay::tightMargin) * W;
    const bool left = corner == LogoCorner::topLeft || corner == LogoCorner::bottomLeft;
    const bool bottom = corner == LogoCorner::bottomLeft || corner == LogoCorner::bottomRight;
    // Offset of the clip centre from the frame centre, x to the right, y up.
    const double x = W / 2 - m - logoW / 2;
    const double y = H / 2 - m - logoH / 2;
    clip.transform.x = Keyframed(left ? -x : x);
    clip.transform.y = Keyframed(bottom ? -y : y);
    clip.transform.scale = Keyframed(scale);
    clip.transform.opacity = Keyframed(LogoOverlay::opacity);

    Track track;
    track.kind = TrackKind::video;
    track.name = QStringLiteral("Logo");
    track.clips = {clip};

    // A track of its own, so no lock stops it: the edit cannot be refused.
    (void)model.edit(
        QStringLiteral("Add track"), noTracks(), [&track](Project& p) { p.tracks.insert(0, track); });
    model.setSelection(Selection::clip(clip.id));
    model.setStatus(QStringLiteral("Logo added across the whole video, %1, on its own track. Adjust size and "
                                   "opacity in Transform.")
                        .arg(LogoCorners::rawValue(corner).toLower()));
}

} // namespace tx
