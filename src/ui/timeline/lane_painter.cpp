/*
 * Paints clip blocks, cut marks and effect lanes, and finds the cuts in a span of time. For a clip
 * block, clip() looks up the media with its thumbnails or waveform into a BlockState, then either
 * calls block() directly or gives it to the cache as the routine that draws the picture. block()
 * sets the opacity and lays the parts over each other from the fill up to the outline, so the
 * order of its calls is the stacking order. The project, selection, offline set, look and services
 * are held by reference and must outlive the painter; the zoom is copied at construction.
 */
#include "ui/timeline/lane_painter.h"

#include "editor/selection.h"
#include "editor/viewport.h"
#include "model/project.h"
#include "ui/kit/track_palette.h"
#include "ui/kit/wave_shape.h"
#include "ui/theme/tfonts.h"
#include "ui/timeline/clip_block.h"
#include "ui/timeline/clip_block_cache.h"
#include "ui/timeline/fade_handles.h"
#include "ui/timeline/fx_lane.h"
#include "ui/timeline/transition_block.h"
#include "ui/timeline/volume_line.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tx {

namespace {

// Replaces the alpha instead of scaling it: a colour that is already translucent loses its own
// alpha here.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// The transition glyph: a frame whose right half is filled, 1.3 : 1.
void transitionGlyph(QPainter& p, const QPointF& centre, double h, const QColor& colour)
{
    // At h = 8 the frame is 10.4 by 8 and the filled part 3.2 by 4, starting at the middle and
    // stopping 2 points short of the right edge.
    const QRectF r(centre.x() - h * 0.65, centre.y() - h / 2, h * 1.3, h);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    // The half-point inset keeps the whole width of the 1-point stroke inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    p.fillRect(QRectF(r.center().x(), r.top() + 2, r.width() / 2 - 2, r.height() - 4), colour);
}

// Scissors, drawn as two rings and two crossing blades.
void scissorsGlyph(QPainter& p, const QPointF& c, const QColor& colour)
{
    p.setPen(QPen(colour, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(c.x() - 2.2, c.y() + 2.4), 1.6, 1.6);
    p.drawEllipse(QPointF(c.x() + 2.2, c.y() + 2.4), 1.6, 1.6);
    p.drawLine(QPointF(c.x() - 1.2, c.y() + 1.2), QPointF(c.x() + 2.5, c.y() - 3.5));
    p.drawLine(QPointF(c.x() + 1.2, c.y() + 1.2), QPointF(c.x() - 2.5, c.y() - 3.5));
}

// Two chain links.
void linkGlyph(QPainter& p, const QPointF& topLeft, const QColor& colour)
{
    p.setPen(QPen(colour, 1.4));
    p.setBrush(Qt::NoBrush);
    // Each link is 6 wide and the second starts 4 further right, so they overlap by 2 and the
    // glyph is 10 wide.
    p.drawRoundedRect(QRectF(topLeft.x(), topLeft.y() + 2, 6, 4), 2, 2);
    p.drawRoundedRect(QRectF(topLeft.x() + 4, topLeft.y() + 2, 6, 4), 2, 2);
}

} // namespace

// What one block shows besides its clip, looked up once per paint of the block.
struct LanePainter::BlockState {
    bool selected = false;
    bool offline = false;
    // Stays empty for an offline clip, a title or a solid, and when the project has no item for
    // the clip's media.
    std::optional<MediaItem> media;
    // Filled on video tracks only; the waveform below is its counterpart on the other tracks.
    QList<QImage> thumbs;
    std::optional<TimelineDropServices::Wave> wave;
};

// The metrics are built from the fonts, so the header must keep declaring the fonts before them:
// members are initialised in the order of declaration, whatever the order of this list.
LanePainter::LanePainter(const Project& project, const Selection& selection, const QSet<QUuid>& offline,
    const Viewport& viewport, const Look& look, const TimelineDropServices& services, ClipBlockCache* cache)
    : project_(project)
    , selection_(selection)
    , offline_(offline)
    , look_(look)
    , services_(services)
    , cache_(cache)
    , pps_(viewport.pps())
    , name_(TFonts::body(11, QFont::Bold))
    , badge_(TFonts::body(9, QFont::Black))
    , small_(TFonts::body(8.5, QFont::Black))
    , title_(TFonts::body(10))
    , nameMetrics_(name_)
    , badgeMetrics_(badge_)
    , smallMetrics_(small_)
{
}

QColor LanePainter::fillColor(const Look& look, const Track& track, const Clip& clip, bool offline)
{
    // Offline is tested first and so hides the kind of the clip; after that titles and solids have
    // colours of their own, and only media clips take the colour of their track.
    if (offline)
        return Look::c(0x9B1C28);
    switch (clip.kind) {
    case Clip::ClipKind::title:
        return look.title;
    case Clip::ClipKind::color:
        return look.solid;
    case Clip::ClipKind::media:
        break;
    }
    return TrackPalette::color(track, look);
}

QColor LanePainter::tintColor(FxBlock::Tint tint)
{
    switch (tint) {
    case FxBlock::Tint::blue:
        return Look::c(0x0A84FF);
    case FxBlock::Tint::gold:
        return Look::c(0xB8860B);
    case FxBlock::Tint::teal:
        return Look::c(0x40C8E0);
    case FxBlock::Tint::gray:
        return Look::c(0x8E8E93);
    case FxBlock::Tint::rust:
        return Look::c(0xC0502A);
    case FxBlock::Tint::purple:
        return Look::c(0xBF5AF2);
    case FxBlock::Tint::other:
        break;
    }
    return Look::c(0x6A5A2A);
}

void LanePainter::clip(QPainter& p, const Clip& clip, const Track& track, const QRectF& box) const
{
    BlockState s;
    s.selected = selection_.clipID() == clip.id;
    s.offline = ClipBlock::isOffline(offline_, clip);
    // Any track that is not a video track is handled as audio, here and in content().
    const bool audio = track.kind != TrackKind::video;
    if (!s.offline && clip.kind == Clip::ClipKind::media) {
        s.media = project_.mediaItem(clip.mediaID);
        if (s.media && audio && services_.wave)
            s.wave = services_.wave(*s.media);
        else if (s.media && !audio && services_.thumbs)
            s.thumbs = services_.thumbs(*s.media);
    }
    // The block is painted directly when there is no cache, when the cache does not take this
    // size, or when the waveform has no source: the source is what stands for the waveform in the
    // look below, and without it two different waveforms would compare as the same.
    if (!cache_ || !ClipBlockCache::fits(p, box.size()) || (s.wave && !s.wave->source)) {
        block(p, clip, track, box, s);
        return;
    }
    // The look gathers what the picture depends on besides the clip itself. If block() comes to
    // draw from something new, it has to be added here too, or a stored picture could be shown
    // after that thing has changed.
    ClipBlockCache::BlockLook look;
    look.fill = fillColor(look_, track, clip, s.offline);
    look.opacity = ClipBlock::opacity(track);
    look.selected = s.selected;
    look.offline = s.offline;
    look.volumeLine = ClipBlock::showsVolumeLine(track, clip);
    look.audio = audio;
    look.pps = pps_;
    look.size = box.size();
    if (s.media)
        look.mediaDuration = s.media->duration;
    // cacheKey() identifies the contents of an image without reading its pixels, so thumbnails
    // that arrive or change later give a different look.
    for (const QImage& thumb : s.thumbs)
        look.thumbs.append(thumb.cacheKey());
    look.wave = s.wave ? s.wave->source : nullptr;
    // The routine must draw at the rectangle it is handed, not at box, because the cache may call
    // it with another painter and origin. It captures locals by reference and is valid only during
    // this call.
    cache_->draw(
        p, clip, look, box.topLeft(), [&](QPainter& q, const QRectF& at) { block(q, clip, track, at, s); });
}

void LanePainter::block(
    QPainter& p, const Clip& clip, const Track& track, const QRectF& box, const BlockState& s) const
{
    const bool selected = s.selected;
    const bool offline = s.offline;
    const double r = ClipBlock::radius;
    p.save();
    // setOpacity() replaces the painter's opacity, so this is the base value for the block;
    // content() and fades() multiply theirs onto it.
    p.setOpacity(ClipBlock::opacity(track));
    QPainterPath outline;
    outline.addRoundedRect(box, r, r);
    p.fillPath(outline, withAlpha(fillColor(look_, track, clip, offline), 0.85));
    // The inner save holds the rounded clip for the content and the transition shading only. It
    // has to be dropped before the outline, whose stroke lies half outside the path and would lose
    // that half.
    p.save();
    p.setClipPath(outline, Qt::IntersectClip);
    if (!offline)
        content(p, clip, track, box, s);
    if (clip.transitionIn) {
        const double w = ClipBlock::transitionShade(clip, pps_);
        QLinearGradient shade(box.left(), 0, box.left() + w, 0);
        shade.setColorAt(0, withAlpha(Qt::white, 0.45));
        shade.setColorAt(1, withAlpha(Qt::white, 0));
        p.fillRect(QRectF(box.left(), box.top(), w, box.height()), shade);
    }
    p.restore();
    if (box.width() > 14)
        badges(p, clip, offline, box);
    fadesAndVolume(p, clip, track, box, selected);
    if (clip.linkID && box.height() > 16)
        linkGlyph(p, QPointF(box.left() + 3, box.bottom() - 13), Qt::white);
    // Trim handles; unselected ones (0.001) only take the mouse and are not drawn.
    if (selected) {
        const QColor handle = withAlpha(Qt::white, ClipBlock::handleOpacity(selected));
        // Capped at half the block, so that on a narrow block the two handles meet in the middle;
        // overlapping, their translucent fills would add up to a brighter band.
        const double hw = std::min(ClipBlock::handleWidth, box.width() / 2);
        p.fillRect(QRectF(box.left(), box.top(), hw, box.height()), handle);
        p.fillRect(QRectF(box.right() - hw, box.top(), hw, box.height()), handle);
    }
    // Stroked last, over the handles and the fade shading, so the edge of a selected block stays
    // unbroken.
    QPen pen(selected ? look_.accent : QColor(0, 0, 0, 128), selected ? 2 : 1);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

void LanePainter::content(
    QPainter& p, const Clip& clip, const Track& track, const QRectF& box, const BlockState& s) const
{
    if (clip.kind == Clip::ClipKind::title) {
        p.setPen(withAlpha(Qt::white, 0.75));
        p.setFont(title_);
        // Only the first line of a title is shown; a title clip without title data gives an empty
        // string and draws no text.
        const QString text = clip.title ? clip.title->text.section(QLatin1Char('\n'), 0, 0) : QString();
        // The text starts 20 points down, below the badge row, which takes up 3 to 18.
        p.drawText(box.adjusted(6, 20, -6, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        return;
    }
    // Solids stop here and show their plain fill, as do media clips whose item was not found.
    if (!s.media)
        return;
    if (track.kind != TrackKind::video) {
        if (!s.wave)
            return;
        WaveShape shape;
        shape.buckets = s.wave->buckets;
        // Drawn in decibels: a quiet sound shows as plainly as a loud one.
        shape.range = [range = s.wave->range](
                          double from, double to) { return WaveShape::shownLevels(range(from, to)); };
        // The shape begins at the in point and not at the start of the media, so two clips cut
        // from one recording each show their own part.
        shape.start = clip.inPoint;
        shape.length = clip.sourceLength();
        const QRectF area = box.adjusted(0, 5, 0, -5);
        // Only the visible stretch is shaped: the columns follow the drawn width.
        p.fillPath(shape.path(area), withAlpha(Qt::white, 0.45));
        // The same shape is filled twice, the core brighter over the full one. The flag must be
        // set after the first path() call, or the fainter outer part would be missing.
        shape.coreOnly = true;
        p.fillPath(shape.path(area), withAlpha(Qt::white, 0.85));
        p.fillRect(
            QRectF(area.left(), area.center().y() - 0.25, area.width(), 0.5), withAlpha(Qt::white, 0.35));
        return;
    }
    const QList<QImage>& thumbs = s.thumbs;
    const std::optional<MediaItem>& media = s.media;
    if (thumbs.isEmpty())
        return;
    const double h = box.height();
    const double tw = ClipBlock::tileWidth(h);
    const int n = ClipBlock::tileCount(clip, pps_, h);
    // With no clip bounds to go by, the whole box counts as visible and no tile is left out.
    const QRectF visible = p.clipBoundingRect().isEmpty() ? box : p.clipBoundingRect();
    p.setOpacity(p.opacity() * 0.75);
    for (int i = 0; i < n; ++i) {
        const QRectF tile(box.left() + i * tw, box.top(), tw, h);
        // Tiles run from left to right, so the first one past the visible part ends the loop,
        // while those before it are only skipped.
        if (tile.left() > visible.right())
            break;
        if (tile.right() < visible.left())
            continue;
        const QImage& img
            = thumbs[ClipBlock::tileThumb(clip, i, pps_, h, media->duration, int(thumbs.size()))];
        // A null image has zero width and height, which the scale below divides by.
        if (img.isNull())
            continue;
        // Fill the tile keeping the picture's aspect: crop, never letterbox.
        const double scale = std::max(tw / img.width(), h / img.height());
        // A 160 by 120 picture in a 64 by 36 tile: the scale is the larger of 0.4 and 0.3, the
        // part taken is 160 by 90, and 15 rows are cut off at the top and at the bottom.
        const QSizeF src(tw / scale, h / scale);
        const QRectF from(
            (img.width() - src.width()) / 2, (img.height() - src.height()) / 2, src.width(), src.height());
        p.drawImage(tile, img, from);
    }
    // Undoes the dimming by division, as there is no save here. The loop must keep leaving by
    // break or continue: a return inside it would leave the transition shading dimmed as well.
    p.setOpacity(p.opacity() / 0.75);
}

void LanePainter::badges(QPainter& p, const Clip& clip, bool offline, const QRectF& box) const
{
    p.save();
    // Intersecting keeps whatever clip the painter already has; the inset of 1 keeps the badges
    // off the edge of the block.
    p.setClipRect(box.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    double x = box.left() + 6;
    const double top = box.top() + 3;
    const double rowH = 15;
    const double cy = top + rowH / 2;
    for (const ClipBlock::Badge& b : ClipBlock::badges(clip, offline)) {
        if (x > box.right())
            break;
        switch (b.kind) {
        case ClipBlock::Badge::Kind::transition:
            transitionGlyph(p, QPointF(x + 6, cy), 8, Qt::white);
            // The glyph is centred in a slot 12 wide, followed by the gap of 4 that the other
            // badges leave too.
            x += 12 + 4;
            break;
        case ClipBlock::Badge::Kind::name: {
            p.setFont(name_);
            p.setPen(QColor(0, 0, 0, 160)); // the shadow under the name
            const QRectF r(x, top, box.right() - x - 4, rowH);
            p.drawText(r.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, b.text);
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, b.text);
            // Advances by the full width of the name even where it was cut off, so after a name
            // longer than the block x is past the right edge and the loop ends.
            x += nameMetrics_.horizontalAdvance(b.text) + 4;
            break;
        }
        default: {
            // Blend badges use the smaller font. The metrics must be chosen by the same test as
            // the font, or the capsule would not fit its text: a text 20 wide gets a capsule of
            // 28, and the next badge starts 32 further on.
            const bool blend = b.kind == ClipBlock::Badge::Kind::blend;
            const QFont& font = blend ? small_ : badge_;
            const double w = (blend ? smallMetrics_ : badgeMetrics_).horizontalAdvance(b.text) + 8;
            const QRectF capsule(x, cy - 6.5, w, 13);
            const double fill = b.kind == ClipBlock::Badge::Kind::offline ? 0.55 : 0.45;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, int(std::lround(255 * fill))));
            p.drawRoundedRect(capsule, 6.5, 6.5);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(capsule, Qt::AlignCenter, b.text);
            x += w + 4;
        }
        }
    }
    p.restore();
}

void LanePainter::fadesAndVolume(
    QPainter& p, const Clip& clip, const Track& track, const QRectF& box, bool selected) const
{
    const double h = box.height();
    const double fadeOpacity = ClipBlock::fadeOpacity(clip, selected);
    if (fadeOpacity >= 0.01)
        fades(p, clip, box, fadeOpacity);
    // Comes after the fades so that the line and its dots lie over the dark shading.
    if (ClipBlock::showsVolumeLine(track, clip))
        volumeLine(p, clip, box, h);
}

void LanePainter::fades(QPainter& p, const Clip& clip, const QRectF& box, double opacity) const
{
    // Invisible fade handles (0.0001) still take the mouse in the block; they are not drawn.
    p.save();
    p.setOpacity(p.opacity() * opacity);
    // Each fade is held to half the clip, so the two triangles can touch but never overlap. A 3 s
    // fade on a 4 s clip counts as 2 s, or 100 points at pps 50.
    const double fadeIn = std::min(clip.fadeIn.value_or(0), clip.duration / 2) * pps_;
    const double fadeOut = std::min(clip.fadeOut.value_or(0), clip.duration / 2) * pps_;
    QPainterPath shade;
    if (fadeIn > 0) {
        // The triangle covers what lies above a ramp from the bottom left corner up to the top
        // edge at the end of the fade; the fade out mirrors it.
        shade.moveTo(box.topLeft());
        shade.lineTo(box.left() + fadeIn, box.top());
        shade.lineTo(box.bottomLeft());
        shade.closeSubpath();
    }
    if (fadeOut > 0) {
        shade.moveTo(box.topRight());
        shade.lineTo(box.right() - fadeOut, box.top());
        shade.lineTo(box.bottomRight());
        shade.closeSubpath();
    }
    p.fillPath(shade, QColor(0, 0, 0, 115)); // black at 0.45
    if (ClipBlock::showsFadeHandles(box.width())) {
        p.setPen(QPen(QColor(0, 0, 0, 153), 1));
        p.setBrush(Qt::white);
        const double r = FadeHandles::diameter / 2;
        for (FadeHandles::Side side : {FadeHandles::Side::in, FadeHandles::Side::out})
            p.drawEllipse(FadeHandles::centre(clip, side, pps_) + box.topLeft(), r, r);
    }
    p.restore();
}

void LanePainter::volumeLine(QPainter& p, const Clip& clip, const QRectF& box, double h) const
{
    // The volume envelope: y = (1 − v ÷ 2) · height for a volume v from 0 to 2; keys in clip time.
    auto y = [&](double v) { return box.top() + VolumeLine::y(v, h); };
    const QColor yellow = Look::c(0xFFD23A);
    p.save();
    p.setPen(QPen(yellow, 1.5));
    QPolygonF line;
    const Keyframed& volume = clip.volume;
    // The first and last points are taken at the clip's edges, so the line spans the whole block,
    // and a clip without keys still gets a line of two points.
    line << QPointF(box.left(), y(volume.at(0)));
    // Points are joined in the order of the keys, which therefore have to be sorted by time, or
    // the line would double back.
    for (const Keyframed::Key& k : volume.keys)
        line << QPointF(box.left() + k.t * pps_, y(k.v));
    line << QPointF(box.right(), y(volume.at(clip.duration)));
    p.drawPolyline(line);
    p.setPen(QPen(QColor(0, 0, 0, 179), 1));
    p.setBrush(yellow);
    const double r = VolumeLine::diameter / 2;
    // Dot centres are relative to the block, hence the shift by its top left corner.
    for (const VolumeLine::Dot& dot : VolumeLine::dots(clip, pps_, h))
        p.drawEllipse(dot.centre + box.topLeft(), r, r);
    p.restore();
}

// lit changes only the colours and targeted only the size, so a mark can show both at once.
void LanePainter::cutMark(QPainter& p, const Cut& cut, const QRectF& mark, bool lit, bool targeted) const
{
    p.save();
    const QPointF c = mark.center();
    if (targeted) {
        // Moving the centre to the origin and back makes the mark grow in place: 16 by 14 becomes
        // 21.6 by 18.9 around the same centre. Scaling alone would also push it away from the
        // origin.
        p.translate(c);
        p.scale(1.35, 1.35);
        p.translate(-c);
    }
    QPainterPath shape;
    shape.addRoundedRect(mark, 4, 4);
    p.fillPath(shape, lit ? look_.accent : QColor(0, 0, 0, 179));
    // A lit mark is filled with the accent, so its glyph takes the glass colour to stand out;
    // otherwise the second accent tells a cut with a transition from a plain one in white.
    const QColor glyph = lit ? look_.lcdGlass : cut.hasTransition ? look_.accent2 : QColor(Qt::white);
    if (cut.hasTransition)
        transitionGlyph(p, c, 7, glyph);
    else
        scissorsGlyph(p, c, glyph);
    p.setPen(QPen(lit ? look_.accent : withAlpha(look_.accent, 0.5), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

void LanePainter::fxLane(QPainter& p, const Track& track, const QRectF& row, double t0, double t1,
    bool targeted, const QUuid& draggedTransition, double dw) const
{
    p.fillRect(row.adjusted(0, 0, 0, 0), targeted ? withAlpha(look_.accent2, 0.12) : QColor(0, 0, 0, 107));
    const QList<FxLane::Block> blocks = FxLane::layout(track, pps_, row.height(), t0, t1);
    const bool anySelected = !selection_.isNone();
    for (const FxLane::Block& b : blocks) {
        const Clip* clip = nullptr;
        for (const Clip& c : track.clips)
            if (c.id == b.clipID) {
                clip = &c;
                break;
            }
        // A block whose clip is not in the track is passed over; the code below relies on the
        // pointer.
        if (!clip)
            continue;
        // The layout works from the lane's own corner, so this shift is right only while the row's
        // left edge stands at time 0.
        QRectF r = b.rect.translated(row.topLeft());
        QPainterPath shape;
        if (b.kind == FxLane::Block::Kind::transition) {
            // Previews the drag by moving the right edge of the drawn block only; the clip's
            // transition is left as it is.
            if (clip->id == draggedTransition)
                r.setRight(r.right() + dw);
            shape.addRoundedRect(r, 3, 3);
            p.fillPath(shape, withAlpha(look_.accent2, 0.9));
            p.fillRect(QRectF(r.right() - TransitionBlock::edgeWidth, r.top(), TransitionBlock::edgeWidth,
                           r.height()),
                withAlpha(Qt::white, 0.35));
            // The name starts 18 points in, after the glyph, so a block up to 20 wide shows only
            // its fill and edge.
            if (r.width() > 20) {
                transitionGlyph(p, QPointF(r.left() + 9, r.center().y()), 7, look_.lcdGlass);
                p.setFont(small_);
                p.setPen(look_.lcdGlass);
                p.drawText(r.adjusted(18, 0, -TransitionBlock::edgeWidth, 0),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    TransitionBlock::name(services_, *clip->transitionIn));
            }
            continue;
        }
        // The index is used unchecked. It fits because the blocks were laid out from this same
        // track at the top of the function; blocks kept from an earlier layout might not match the
        // list.
        const EffectInstance& fx = clip->effects[b.effectIndex];
        shape.addRoundedRect(r, 3, 3);
        p.fillPath(shape, withAlpha(tintColor(FxBlock::tint(services_, fx)), FxBlock::fillOpacity(fx)));
        if (r.width() > 16) {
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            // The on/off box: a ticked square when on, an empty one when off.
            const QRectF box(r.left() + 3, r.center().y() - 4.5, 9, 9);
            p.setPen(QPen(Qt::white, 1.2));
            p.setBrush(fx.enabled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
            p.drawRoundedRect(box, 2, 2);
            // The tick takes the block's tint because the box under it is filled white.
            if (fx.enabled) {
                p.setPen(QPen(tintColor(FxBlock::tint(services_, fx)), 1.5));
                p.drawPolyline(QPolygonF {QPointF(box.left() + 2, box.center().y()),
                    QPointF(box.left() + 4, box.bottom() - 2), QPointF(box.right() - 2, box.top() + 2)});
            }
            p.setFont(small_);
            p.setPen(Qt::white);
            // The box takes up 3 to 12 from the left edge, and the label follows after another gap
            // of 3.
            p.drawText(r.adjusted(3 + 9 + 3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                FxBlock::label(services_, fx, b.extra));
            p.restore();
        }
        // The selection is known by clip, so all effect blocks of the selected clip are outlined
        // together. Transition blocks have already left the loop and get no outline.
        if (anySelected && selection_.clipID() == clip->id) {
            p.setPen(QPen(look_.accent, 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shape);
        }
    }
    // Drawn after the blocks, so the dividing line stays visible across them.
    p.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), look_.line);
}

QList<Cut> LanePainter::cutsInView(const Track& track, int trackIndex, double fps, double t0, double t1)
{
    // At 25 fps this is 0.02 s. A rate below 2, zero and negative ones included, counts as 1 and
    // gives 0.5 s, so there is no division by zero.
    const double tolerance = 0.5 / (fps < 2 ? 1.0 : fps); // half a frame, seconds
    // A cut in [t0, t1] lies between a clip ending and a clip starting within the widened span.
    const double from = t0 - tolerance;
    // With t0 = 10 at 25 fps the span starts at 9.98, so a clip ending at 9.99 is still found as
    // the partner of one starting at 10.
    const double to = t1 + tolerance;
    // Points into the track's own list, so the clips must not change while this runs.
    std::vector<const Clip*> near;
    for (const Clip& c : track.clips)
        if (c.start <= to && c.end() >= from)
            near.push_back(&c);
    // Only neighbours are compared below, so the clips must be in order of start; those with equal
    // starts keep their order in the track.
    std::stable_sort(
        near.begin(), near.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    QList<Cut> out;
    // Written as i + 1 < size because the size is unsigned: with no clips, size − 1 would wrap
    // round to a huge number.
    for (std::size_t i = 0; i + 1 < near.size(); ++i) {
        const Clip& a = *near[i];
        const Clip& b = *near[i + 1];
        // The start of the later clip is the time of the cut, and both ends of the span count as
        // inside. The tolerance itself is excluded, so a gap of exactly half a frame is no cut.
        if (std::abs(b.start - a.end()) < tolerance && b.start >= t0 && b.start <= t1)
            out.append(Cut {trackIndex, b.start, a.id, b.id, b.transitionIn.has_value()});
    }
    return out;
}

} // namespace tx
