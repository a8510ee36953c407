/*
 * Turns a JSON value into compact text with its slashes escaped.
 */
#include "model/json_codec.h"

namespace tx {

QByteArray dumpJsonEscapingSlashes(const Json& j)
{
    const QByteArray compact = dumpJson(j, JsonStyle::compact);
    QByteArray out;
    // Leaves room for one slash per eight bytes.
    out.reserve(compact.size() + compact.size() / 8);
    for (const char c : compact) {
        if (c == '/')
            out.append('\\');
        out.append(c);
    }
    return out;
}

} // namespace tx
