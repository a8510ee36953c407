/*
 * Builds labels that take their font from the parent, or from the application without one, and
 * scale its point size: 10 points become 11 in a heading and 8.5 in a note.
 */
#include "ui/kit/view_parts.h"

#include <QLabel>

namespace tx::ViewParts {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    label->setFont(f);
    return label;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    // A role rather than a fixed colour, so the note follows a later change of palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace tx::ViewParts
