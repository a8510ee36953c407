/*
 * Formats a conversion's name and progress for its row, and dismisses rows by editing a copy of
 * the model's list.
 */
#include "browser/conversion_rows.h"

#include "editor/editor_document.h"

#include <cmath>

namespace tx::ConversionRows {

QString fileName(const Conversion& c)
{
    return c.source.fileName();
}

QString status(double progress)
{
    // The negated test also catches NaN, which would otherwise reach the cast to int below.
    if (!(progress > 0))
        return QStringLiteral("Converting… (getting ready)");
    // The cap keeps a share above 1 at 100%; 0.539 becomes 53.9 and shows as 53%.
    const double percent = std::min(progress, 1.0) * 100;
    return QStringLiteral("Converting… ") + QString::number(int(std::trunc(percent))) + QLatin1Char('%');
}

void dismiss(EditorDocument& model, const QUuid& id)
{
    // The copy is set back only when an entry was removed, so an unknown id leaves the model
    // untouched.
    QList<Conversion> rows = model.conversions();
    if (rows.removeIf([&id](const Conversion& c) { return c.id == id; }) > 0)
        model.setConversions(rows);
}

} // namespace tx::ConversionRows
