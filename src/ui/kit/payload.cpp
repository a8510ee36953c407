/*
 * Splits and joins drag strings, and checks an identifier's form before Qt converts it.
 */
#include "ui/kit/payload.h"

#include <QRegularExpression>

namespace tx::Payload {

std::optional<std::pair<QString, QString>> parse(const QString& s)
{
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    // No colon gives -1 and an empty kind gives 0; a colon in last place means an empty value.
    if (colon <= 0 || colon == s.size() - 1)
        return std::nullopt;
    return std::pair {s.left(colon), s.mid(colon + 1)};
}

QString make(const QString& kind, const QString& value)
{
    return kind + QLatin1Char(':') + value;
}

QString make(const QUuid& mediaId)
{
    return make(media, mediaId.toString(QUuid::WithoutBraces).toUpper());
}

std::optional<QUuid> parseUuid(const QString& text)
{
    // QUuid::fromString also takes braces, so this pattern decides first, over the whole text.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace tx::Payload
