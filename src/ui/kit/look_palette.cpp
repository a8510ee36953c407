/*
 * Maps a look's colours to Qt palette roles and does the contrast arithmetic that keeps text
 * readable. useLookPalette() marks a widget as well as colouring it, and usesLookPalette() reads
 * that mark. legibleOn() builds on the other helpers: it blends with over() and tests each blend
 * with contrastRatio(), which in turn compares luminances.
 */
#include "ui/kit/look_palette.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

const char* const followsKey = "txLookPalette";

// Relative luminance, 0 for black and 1 for white. The channels are made linear before they are
// weighted. Alpha is ignored, so a translucent colour has to be blended with over() first.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

QPalette lookPalette(const Look& look)
{
    QPalette p;
    // Each group is filled explicitly, so that disabled widgets get the muted ink rather than a
    // default colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        const QColor ink = off ? look.muted : look.text;
        p.setColor(group, QPalette::Window, look.bg);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Base, look.well);
        p.setColor(group, QPalette::AlternateBase, look.panelBottom);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::PlaceholderText, look.muted);
        p.setColor(group, QPalette::Button, look.keyBottom);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::BrightText, look.text);
        // A selection is lit like a key: the accent face with the lit legend's colour.
        p.setColor(group, QPalette::Highlight, off ? look.line : look.accent);
        p.setColor(group, QPalette::HighlightedText, look.lcdGlass);
        p.setColor(group, QPalette::ToolTipBase, look.panelTop);
        p.setColor(group, QPalette::ToolTipText, look.text);
        p.setColor(group, QPalette::Link, look.accent2);
        p.setColor(group, QPalette::LinkVisited, look.accent2);
        // The bevels Qt's styles draw around buttons and frames.
        p.setColor(group, QPalette::Light, look.keyTop);
        p.setColor(group, QPalette::Midlight, look.panelTop);
        p.setColor(group, QPalette::Mid, look.line);
        p.setColor(group, QPalette::Dark, look.well);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    return p;
}

void useLookPalette(QWidget* widget, const Look& look)
{
    if (!widget)
        return;
    // Marked first, so the mark is already there when setPalette() sends its change event.
    widget->setProperty(followsKey, true);
    widget->setPalette(lookPalette(look));
}

bool usesLookPalette(const QWidget* widget)
{
    return widget && widget->property(followsKey).toBool();
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of arguments does not matter. The 0.05 keeps
    // the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& ground)
{
    const QColor t = top.toRgb();
    const QColor g = ground.toRgb();
    const double a = t.alphaF();
    auto mix = [a](double c, double under) { return float(a * c + (1 - a) * under); };
    // The result is fully opaque; the ground's own alpha plays no part.
    return QColor::fromRgbF(mix(t.redF(), g.redF()), mix(t.greenF(), g.greenF()), mix(t.blueF(), g.blueF()));
}

QColor legibleOn(const QColor& ink, const QColor& ground, double least)
{
    const QColor start = ink.toRgb();
    if (contrastRatio(start, ground) >= least)
        return start;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // The contrasts of black and white against one ground multiply to 21, so the better of them is
    // at least √21, about 4.58, and the default of 4.5 can be reached. With a higher `least`, the
    // search may end at pure black or white.
    const QColor far = contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
    // The least share of the far end that reads: found by halving, since contrast grows with it.
    double lo = 0;
    double hi = 1;
    // lo stays a share that fails and hi one that passes, or the untested 1. Twenty halvings
    // narrow the gap to less than a millionth.
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        QColor toward = far;
        toward.setAlphaF(float(mid));
        if (contrastRatio(over(toward, start), ground) >= least)
            hi = mid;
        else
            lo = mid;
    }
    QColor toward = far;
    // Takes hi, the passing side of the gap, not the midpoint.
    toward.setAlphaF(float(hi));
    return over(toward, start);
}

} // namespace tx
