// Reading and writing JSON text. Kept apart from the field lists of the codec: the parser and the
// serializer are its costliest code to compile, and they rarely change.
#include "model/document_json.h"

namespace tx {

QByteArray dumpJson(const Json& j, JsonStyle style)
{
    std::string text;
    if (style == JsonStyle::sortedPretty) {
        // JsonValue keeps object members in a std::map, so the conversion sorts them.
        const JsonValue sorted(j);
        text = sorted.dump(2);
    } else {
        text = j.dump();
    }
    return QByteArray::fromStdString(text);
}

JsonValue parseJson(const QByteArray& data)
{
    try {
        return JsonValue::parse(data.constBegin(), data.constEnd());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for a double ("1e400"), which the parser reports
        // as out of range rather than as a parse error.
        throw JsonError(QStringLiteral("not valid JSON (%1)").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace tx
