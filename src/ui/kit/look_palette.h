// The Qt palette of a look: the roles that Qt's own widgets (labels, push buttons, fields, lists,
// combo boxes, tool tips) draw their text and grounds with, taken from the look. A view that puts
// plain Qt widgets on the look's panels gives its root this palette, so every child that sets no
// colour of its own reads as the look's text on the look's ground in every theme (Qt's default is
// dark text, made for a light window). Main thread only.
#pragma once

#include "ui/theme/look.h"

#include <QPalette>

class QWidget;

namespace tx {

QPalette lookPalette(const Look& look);

// Gives the widget the look's palette; its children inherit every role they do not set
// themselves. applyLook() gives such a widget the new look's palette when the theme changes.
void useLookPalette(QWidget* widget, const Look& look);
// Whether the widget follows the look's palette (set by useLookPalette()).
bool usesLookPalette(const QWidget* widget);

// WCAG contrast ratio of two opaque colours, 1 to 21; 4.5 is the least for body text.
double contrastRatio(const QColor& a, const QColor& b);

// The ink as it reads on the ground: unchanged where it reaches `least` against it, else moved
// toward black or white (whichever the ground lets reach further) only as far as it takes to
// reach it, so it keeps as much of its own colour as it can. Both opaque.
QColor legibleOn(const QColor& ink, const QColor& ground, double least = 4.5);

// `top` laid over `ground` at the top's alpha: the opaque colour seen.
QColor over(const QColor& top, const QColor& ground);

} // namespace tx
