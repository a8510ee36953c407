/*
 * Makes one file name by replacing, trimming and then cutting the text. The fallback goes through
 * the same steps only when the text leaves nothing, and a fixed word stands in when both do, so
 * the result is never empty.
 */
#include "platform/sys/file_names.h"

#include <QList>

#include <algorithm>

namespace tx::FileNames {

namespace {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool isBlank(QChar c)
{
    return c == u' ' || c.isSpace();
}

QString cleaned(const QString& text, int limitBytes)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'/' || c == U'\\')
            out += u'-';
        else if (isControl(c))
            out += u' ';
        else
            out += QString::fromUcs4(&c, 1);
    }
    // Text of only dots and blanks, such as "..", ends empty here, which sends safe() to its
    // fallback.
    qsizetype from = 0;
    while (from < out.size() && (out[from] == u'.' || isBlank(out[from])))
        ++from;
    qsizetype to = out.size();
    while (to > from && isBlank(out[to - 1]))
        --to;
    out = out.mid(from, to - from);
    // Whole characters (a surrogate pair is one) while their UTF-8 form fits.
    int bytes = 0;
    qsizetype end = 0;
    while (end < out.size()) {
        // A pair is 4 bytes and kept or dropped whole: after "ab", a limit of 5 stops before it,
        // since 2 + 4 = 6.
        const bool pair = out[end].isHighSurrogate() && end + 1 < out.size() && out[end + 1].isLowSurrogate();
        const char16_t u = out[end].unicode();
        const int size = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + size > limitBytes)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    out.truncate(end);
    // The cut can expose a blank: "ab cd" held to 3 bytes is "ab " and becomes "ab".
    while (!out.isEmpty() && isBlank(out.back()))
        out.chop(1);
    return out;
}

} // namespace

QString safe(const QString& text, const QString& fallback, int limitBytes)
{
    const int limit = std::max(limitBytes, 1);
    const QString made = cleaned(text, limit);
    if (!made.isEmpty())
        return made;
    const QString other = cleaned(fallback, limit);
    return other.isEmpty() ? QStringLiteral("Untitled") : other;
}

} // namespace tx::FileNames
