// The pieces every slider row shares, so that keyframe sliders and plain value rows line up in an
// inspector section or a sheet: the caption column (84 points, body 11, the look's soft colour), the
// read-out column (LCD 10, the look's LCD colour, right-aligned) and the printf-style read-out
// text, always in the C locale. Main thread only.
#pragma once

#include "ui/theme/spacing.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace tx {

struct Look;

namespace RowParts {

constexpr int captionWidth = 84; // points
constexpr int readoutWidth = 44; // points
constexpr int spacing = Spacing::row; // between the columns

QLabel* caption(const QString& text, const Look& look, int width = captionWidth);
// A caption column wide enough for each of `texts` in the caption font, and never narrower than
// captionWidth: for a block of rows whose captions are longer than the inspector's.
int captionWidthFor(const QStringList& texts);
QLabel* readout(int width, const Look& look);
// Lays out owner as one slider row: caption, the slider (taking the spare width), read-out and an
// optional trailing control, each centred vertically. A slider that is a ValueControl takes typed
// values from the read-out too (ValueControl::typeFrom), so the read-out must show its value.
void lineUp(QWidget* owner, QLabel* caption, QWidget* slider, QLabel* readout, QWidget* trailing = nullptr);
// The text and button colour of a widget.
void setInk(QWidget* widget, const QColor& color);
// `format` applied to one double, as printf would in the C locale ("%.0f" of 12.6 is "13").
// The formats are the program's own, never typed by the user.
QString printf(const QString& format, double value);
// The label's text, set only when it differs (an unchanged label costs nothing).
void setText(QLabel* label, const QString& text);
// A borderless text button (body 10.5), as a group's trailing action.
QPushButton* borderless(const QString& text);
// A symbol of our icon set as a button icon `side` points square; none while the set lacks it.
QIcon symbol(const QString& name, const QColor& color, double side);

} // namespace RowParts

} // namespace tx
