/*
 * Groups timed words into caption lines and decides how long each line stays on screen. group and
 * singleWords both drop empty words, sort the rest by start, build lines and pass them to settle,
 * which fixes the end times. untangle is a later pass for lines gathered from several such calls.
 * Lengths are counted in grapheme clusters, so a letter with a combining accent counts once.
 */
#include "tools/captions/caption_lines.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace tx::Captions {

namespace {

// The last user-perceived character of a non-empty text.
QString lastCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    // Read before stepping back, since toPreviousBoundary moves the finder.
    const qsizetype end = finder.position();
    const qsizetype start = finder.toPreviousBoundary();
    if (start < 0)
        return {};
    return text.mid(start, end - start);
}

bool endsWithOneOf(const QString& text, const QString& set)
{
    if (text.isEmpty())
        return false;
    const QString last = lastCharacter(text);
    // Only the very last cluster counts: a full stop followed by a closing quotation mark does not
    // end a sentence here.
    return last.size() == 1 && set.contains(last.front());
}

// The words must not be empty and must be in time order, as the line takes its start from the
// first and its end from the last.
Line lineOf(const QList<Word>& words)
{
    QStringList texts;
    for (const Word& w : words)
        texts.append(w.text);
    return {texts.join(u' '), words.front().start, words.back().end, words};
}

template <typename T> QList<T> sortedByStart(QList<T> list)
{
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.start < b.start; });
    return list;
}

QList<Word> nonEmptySorted(const QList<Word>& words)
{
    QList<Word> kept;
    for (const Word& w : words)
        if (!w.text.isEmpty())
            kept.append(w);
    return sortedByStart(kept);
}

} // namespace

int characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

bool endsSentence(const QString& text)
{
    return endsWithOneOf(text, QStringLiteral(".?!\u2026\u3002\uFF1F\uFF01"));
}

bool endsClause(const QString& text)
{
    return endsWithOneOf(text, QStringLiteral(",;:\u2014\uFF0C\u3001"));
}

// A word longer than maxChars still gets a line of its own, because only a line that already holds
// words can be closed.
QList<Line> group(const QList<Word>& words, int maxChars, int maxWords, double pause, double minOnScreen,
    std::optional<double> end)
{
    QList<Line> lines;
    QList<Word> current;
    int count = 0;
    auto flush = [&] {
        if (current.isEmpty())
            return;
        lines.append(lineOf(current));
        current.clear();
        count = 0;
    };
    for (const Word& w : nonEmptySorted(words)) {
        if (!current.isEmpty()) {
            const Word& last = current.back();
            // The 1 is the blank before the new word: "Hello there" (11) and "friend" (6) need 18
            // characters. A comma closes a line only from three words on, so a short opening such
            // as "Well," stays with what follows.
            const bool close = w.start - last.end > pause || count + 1 + characterCount(w.text) > maxChars
                || current.size() >= maxWords || endsSentence(last.text)
                || (endsClause(last.text) && current.size() >= 3);
            if (close)
                flush();
        }
        count += characterCount(w.text) + (current.isEmpty() ? 0 : 1);
        current.append(w);
    }
    flush();

    // A lone word after a long line borrows that line's last word, so no line is an orphan.
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const Line& p = lines[k - 1];
        const Line& c = lines[k];
        // The line before must keep at least two words: "we went to the" and "beach" become "we
        // went to" and "the beach".
        if (c.words.size() != 1 || p.words.size() < 3)
            continue;
        const Word& moved = p.words.back();
        if (endsSentence(moved.text) || endsClause(moved.text))
            continue;
        if (c.words.front().start - moved.end > pause)
            continue;
        // Holds copies, and must be made before the previous line is replaced, because moved
        // refers into that line.
        QList<Word> joined {moved};
        joined.append(c.words);
        if (characterCount(lineOf(joined).text) > maxChars)
            continue;
        lines[k - 1] = lineOf(p.words.first(p.words.size() - 1));
        lines[k] = lineOf(joined);
    }
    return settle(lines, minOnScreen, 0.25, end);
}

QList<Line> singleWords(const QList<Word>& words, std::optional<double> end)
{
    QList<Line> lines;
    for (const Word& w : nonEmptySorted(words))
        lines.append({w.text, w.start, w.end, {w}});
    return settle(lines, 0.3, 0.6, end);
}

QList<Line> settle(const QList<Line>& given, double minOnScreen, double bridge, std::optional<double> end)
{
    QList<Line> lines = sortedByStart(given);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        // With 0.7 seconds on screen and a bridge of 0.25, a line from 1.0 to 1.2 would last to
        // 1.7. A next line at 1.5 cuts it to 1.5; one at 1.4 is only 0.2 away, so the line is held
        // right up to it. An overlap is a negative gap and also ends at the next start.
        double h = std::max(line.end, line.start + minOnScreen);
        if (i + 1 < lines.size()) {
            const double n = lines[i + 1].start;
            h = n - line.end < bridge ? n : std::min(h, n);
        }
        if (end)
            h = std::min(h, *end);
        // Wins over the next start and the end limit, so each line keeps a positive length even
        // when two begin together.
        line.end = std::max(h, line.start + 0.05);
    }
    return lines;
}

// Moves only ends, so lines still appear with their speech. A line from 2.0 to 4.0 before one at
// 3.0 ends at 3.0; before one at 2.04 it keeps 0.1 seconds and ends at 2.1.
QList<Line> untangle(const QList<Line>& given)
{
    QList<Line> lines = sortedByStart(given);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].end > lines[i + 1].start)
            lines[i].end = std::max(lines[i + 1].start, lines[i].start + 0.1);
    return lines;
}

} // namespace tx::Captions
