/*
 * Keeps the palette as two lists matched by position, each built on its first call, and looks a
 * track's colour up in them.
 */
#include "ui/kit/track_palette.h"

namespace tx::TrackPalette {

const QList<QString>& names()
{
    static const QList<QString> list {"Blue", "Green", "Amber", "Red", "Purple", "Teal", "Pink", "Slate"};
    return list;
}

const QList<QColor>& colors()
{
    static const QList<QColor> list {Look::c(0x2F7FB8), Look::c(0x2F9E6A), Look::c(0xC98A1E),
        Look::c(0xB8323F), Look::c(0x7A5BC4), Look::c(0x22918F), Look::c(0xC24F8A), Look::c(0x5B6577)};
    return list;
}

QColor color(const Track& track, const Look& look)
{
    // An index of 8 or −1 falls through to the kind's colour instead of reading outside the list.
    if (track.colorIndex && *track.colorIndex >= 0 && *track.colorIndex < colors().size())
        return colors()[qsizetype(*track.colorIndex)];
    return track.kind == TrackKind::video ? look.video : look.audio;
}

} // namespace tx::TrackPalette
