/*
 * Joins new bytes to those held back and cuts at each separator, decoding a piece only once it is
 * whole, so a character split between reads is intact by then.
 */
#include "media/line_splitter.h"

#include <QStringDecoder>

namespace tx {

namespace {

// Length in bytes of a separator starting at i, or 0.
int separatorAt(const QByteArray& b, qsizetype i)
{
    const auto c = static_cast<unsigned char>(b[i]);
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return 1;
    // U+0085 is C2 85; U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (c == 0xC2 && i + 1 < b.size() && static_cast<unsigned char>(b[i + 1]) == 0x85)
        return 2;
    // A separator cut off by the buffer's end counts as none; its bytes stay pending, and the next
    // push scans them again.
    if (c == 0xE2 && i + 2 < b.size() && static_cast<unsigned char>(b[i + 1]) == 0x80) {
        const auto d = static_cast<unsigned char>(b[i + 2]);
        if (d == 0xA8 || d == 0xA9)
            return 3;
    }
    return 0;
}

void appendLine(QStringList& out, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString line = decode(bytes);
    if (!decode.hasError() && !line.isEmpty())
        out.append(line);
}

} // namespace

QStringList LineSplitter::push(const QByteArray& bytes)
{
    pending_ += bytes;
    return take(false);
}

QStringList LineSplitter::finish()
{
    return take(true);
}

QStringList LineSplitter::take(bool all)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pending_.size();) {
        const int sep = separatorAt(pending_, i);
        if (sep == 0) {
            ++i;
            continue;
        }
        // In "a\r\nb" the CR ends "a" and the LF leaves an empty piece, which appendLine drops.
        appendLine(out, pending_.mid(start, i - start));
        i += sep;
        start = i;
    }
    // For "a\nb" start is 2, so "b" stays pending; with no separator it is 0 and everything stays.
    pending_.remove(0, start);
    if (all) {
        appendLine(out, pending_);
        pending_.clear();
    }
    return out;
}

} // namespace tx
