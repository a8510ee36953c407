/*
 * Turns a key sequence into text and appends it in brackets to help words.
 */
#include "ui/kit/key_names.h"

namespace tx::KeyNames {

QString text(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::PortableText);
}

QString tip(const QString& words, const QKeySequence& keys)
{
    return words + QStringLiteral(" (") + text(keys) + QLatin1Char(')');
}

} // namespace tx::KeyNames
