/*
 * Writes caption clips as SRT text and reads such text back as caption lines. decodeSRT turns a
 * file's bytes into the text that parseSRT takes; parseSRT looks for timing lines, reads both
 * times with readTime and takes the lines below as the cue's text. Cue numbers are written but not
 * read, so gaps or repeats in them do no harm. Times are read strictly, yet their sum may be
 * infinite, which is why range is checked separately.
 */
#include "tools/captions/caption_srt.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tx::Captions {

namespace {

// An optional sign, digits, and an optional fraction (at least one digit in all).
std::optional<double> strictDecimal(const QString& s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= u'0' && s[i] <= u'9')
            ++digits;
        else if (s[i] == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // Refuses a lone sign or point, while "5." and ".5" both pass.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok); // QString::toDouble reads the C locale
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Strips only the characters in the set, from both ends; a text made up of nothing else comes out
// empty.
QString trimmed(const QString& s, const QString& set)
{
    qsizetype a = 0, b = s.size();
    while (a < b && set.contains(s[a]))
        ++a;
    while (b > a && set.contains(s[b - 1]))
        --b;
    return s.mid(a, b - a);
}

} // namespace

QString srtTime(double t)
{
    // Rounding happens once, before the split into fields, so 59.9996 carries over to 00:01:00,000
    // rather than showing 60 seconds. Negative times become zero.
    const long long ms = std::llround(std::max(t, 0.0) * 1000);
    const long long hours = ms / 3600000;
    // Each field is the total in its unit less what the larger units hold: 3723500 ms is 1 hour,
    // 62 - 60 = 2 minutes and 3723 - 62 * 60 = 3 seconds, so 01:02:03,500.
    const long long minutes = ms / 60000 - hours * 60;
    const long long seconds = ms / 1000 - (ms / 60000) * 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld,%03lld", hours, minutes, seconds, ms % 1000);
    return QString::fromLatin1(buffer);
}

QString srt(const QList<Clip>& given)
{
    // Sorted before numbering, so that the cue numbers follow time whatever order the clips come
    // in.
    QList<Clip> clips = given;
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    QString out;
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        const QString text = (c.title ? c.title->text : c.name).trimmed();
        out += QString::number(i + 1) + u'\n' + srtTime(c.start) + QStringLiteral(" --> ")
            + srtTime(c.start + c.duration) + u'\n' + text + QStringLiteral("\n\n");
    }
    return out;
}

namespace {

// The fields' sum, which may overflow to infinity though each field is finite (an hour field of
// 308 digits); none when the text is not a time.
std::optional<double> readTime(const QString& given)
{
    QString s = trimmed(given, QStringLiteral(" \t"));
    // Accepts a comma or a point before the fraction, as strictDecimal knows only the point.
    s.replace(u',', u'.');
    const QStringList pieces = s.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() < 2 || pieces.size() > 3)
        return std::nullopt;
    QList<double> values;
    for (const QString& p : pieces) {
        const std::optional<double> v = strictDecimal(p);
        if (!v)
            return std::nullopt;
        values.append(*v);
    }
    // "01:02:03,500" gives 3600 + 120 + 3.5 = 3723.5 and "02:03" gives 123. The fields have no
    // upper limit, so "0:90" is 90 seconds.
    return values.size() == 3 ? values[0] * 3600 + values[1] * 60 + values[2] : values[0] * 60 + values[1];
}

} // namespace

std::optional<double> parseSRTTime(const QString& given)
{
    // An infinite sum counts as no time here, whereas parseSRT uses readTime directly so that it
    // can count such a cue as out of range.
    const std::optional<double> sum = readTime(given);
    return sum && std::isfinite(*sum) ? sum : std::nullopt;
}

// An infinite end fails the limit, and start needs no upper test of its own because it must lie
// below end.
bool inRange(double start, double end)
{
    return start >= 0 && end <= srtTimeLimit && start < end;
}

QList<Line> parseSRT(const QString& given, int* outOfRange)
{
    if (outOfRange)
        *outOfRange = 0;
    QString text = given;
    text.remove(QChar(0xFEFF));
    // Pairs go first: replacing each carriage return alone would put an empty line after every
    // line and cut cues off from their text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression braces(QStringLiteral("\\{[^}]*\\}"));

    QList<Line> cues;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& timing = lines[i];
        if (!timing.contains(QStringLiteral("-->")))
            continue;
        const QStringList parts = timing.split(QStringLiteral("-->"));
        if (parts.size() != 2)
            continue;
        const std::optional<double> start = readTime(parts[0]);
        // Only the first piece after the arrow is read as the end time, so position settings
        // behind it are ignored. With nothing there, the empty text gives no time and the cue is
        // dropped.
        const QStringList right = parts[1].split(u' ', Qt::SkipEmptyParts);
        const std::optional<double> end = readTime(right.isEmpty() ? QString() : right.front());
        const bool timed = start && end;
        // A cue whose times read but lie outside the timeline is refused and counted; its text is
        // still walked past, so it never becomes part of another cue.
        QStringList body;
        // Text runs to the next blank line or the end of the input, so a line with an arrow inside
        // it is still text.
        qsizetype j = i + 1;
        for (; j < lines.size() && !trimmed(lines[j], QStringLiteral(" \t")).isEmpty(); ++j)
            body.append(lines[j]);
        i = j - 1; // the walk goes on at the empty line
        QString cue = body.join(u'\n');
        cue.remove(tags);
        cue.remove(braces);
        // Trimmed after the markup is gone, so a cue of nothing but tags counts as empty.
        cue = cue.trimmed();
        // Dropped without being counted: no readable times, no text, or finite times in the wrong
        // order. Infinite times pass on to the range check, which counts them.
        if (!timed || cue.isEmpty() || (std::isfinite(*start) && std::isfinite(*end) && *start >= *end))
            continue;
        if (!inRange(*start, *end)) {
            if (outOfRange)
                ++*outOfRange;
            continue;
        }
        // The word list stays empty, as a cue carries no times for single words.
        cues.append({cue, *start, *end, {}});
    }
    std::stable_sort(
        cues.begin(), cues.end(), [](const Line& a, const Line& b) { return a.start < b.start; });
    return cues;
}

QString decodeSRT(const QByteArray& data)
{
    // A byte-order mark names the encoding; the decoder drops the mark itself.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(
            data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
            QStringConverter::Flag::Stateless);
        // The two bytes of the mark are skipped once they have chosen the byte order.
        return utf16.decode(QByteArrayView(data).sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(data);
    // UTF-8 must be tried first, since Latin-1 gives every byte a character and so can never
    // report an error.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

} // namespace tx::Captions
