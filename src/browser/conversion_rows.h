// The texts and the dismissal of the media bin's conversion rows: one row per file the import is
// converting, or whose conversion failed. Main thread only.
#pragma once

#include <QString>
#include <QUuid>

namespace tx {

class EditorDocument;
struct Conversion;

namespace ConversionRows {

inline const QString dismissTip = QStringLiteral("Dismiss");
inline const QString stopTitle = QStringLiteral("Stop");

// The file name with its extension.
QString fileName(const Conversion& c);
// "Converting… 53%" (the share in whole percent, truncated) once the converter reports, else
// "Converting… (getting ready)".
QString status(double progress);
// Removes every conversion entry with this id and no other.
void dismiss(EditorDocument& model, const QUuid& id);

} // namespace ConversionRows

} // namespace tx
