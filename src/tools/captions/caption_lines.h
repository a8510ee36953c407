// Caption words and lines, and the pure functions that group timed words into caption lines and
// settle their display times. All times are timeline seconds. Character counts are user-perceived
// characters (grapheme clusters). Any thread: nothing here keeps state.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tx::Captions {

struct Word {
    QString text; // as shown, with any punctuation the recogniser attached
    double start = 0;
    double end = 0;

    friend bool operator==(const Word&, const Word&) = default;
};

struct Line {
    QString text; // the words' texts joined by single blanks
    double start = 0;
    double end = 0;
    QList<Word> words; // in time order; word highlights are timed from them

    friend bool operator==(const Line&, const Line&) = default;
};

// Grapheme clusters in the text.
int characterCount(const QString& text);

// The last character is one of ".?!…。？！".
bool endsSentence(const QString& text);
// The last character is one of ",;:—，、".
bool endsClause(const QString& text);

QList<Line> group(const QList<Word>& words, int maxChars, int maxWords = 7, double pause = 0.6,
    double minOnScreen = 0.7, std::optional<double> end = std::nullopt);
QList<Line> singleWords(const QList<Word>& words, std::optional<double> end);
QList<Line> settle(const QList<Line>& lines, double minOnScreen, double bridge, std::optional<double> end);
QList<Line> untangle(const QList<Line>& lines);

} // namespace tx::Captions
