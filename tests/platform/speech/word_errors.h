// How many words a recognition got wrong: the words of a text compared in lower case without
// punctuation, and the edit distance between what was heard and what was said. Shared by the
// speech tests and the captions benchmark. Pure.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace tx::test {

// The words of a text as compared: lower case, without punctuation, numbers up to twenty in words.
inline QStringList plainWords(const QString& text)
{
    static const QStringList numbers
        = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
            QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six"), QStringLiteral("seven"),
            QStringLiteral("eight"), QStringLiteral("nine"), QStringLiteral("ten"), QStringLiteral("eleven"),
            QStringLiteral("twelve"), QStringLiteral("thirteen"), QStringLiteral("fourteen"),
            QStringLiteral("fifteen"), QStringLiteral("sixteen"), QStringLiteral("seventeen"),
            QStringLiteral("eighteen"), QStringLiteral("nineteen"), QStringLiteral("twenty")};
    QStringList words;
    for (QString w :
        text.toLower().split(QRegularExpression(QStringLiteral("[\\s\u2014-]+")), Qt::SkipEmptyParts)) {
        w.remove(QRegularExpression(QStringLiteral("[^a-z0-9']")));
        bool number = false;
        const int n = w.toInt(&number);
        if (number && n >= 0 && n < numbers.size())
            w = numbers[n];
        if (!w.isEmpty())
            words.append(w);
    }
    return words;
}

// The words wrong in `heard` against `spoken`: substitutions, insertions and deletions (the edit
// distance between the plain words).
inline int wordErrors(const QString& heard, const QString& spoken)
{
    const QStringList h = plainWords(heard), s = plainWords(spoken);
    std::vector<int> previous(std::size_t(s.size()) + 1), current(previous.size());
    for (std::size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= h.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= s.size(); ++j)
            current[std::size_t(j)] = std::min({previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1,
                previous[std::size_t(j - 1)] + (h[i - 1] == s[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous.back();
}

} // namespace tx::test
