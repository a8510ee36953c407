// One chapter of the built-in help manual: an identifier (the sidebar selection, the web page's
// anchor and what the Help menu names), a title, a symbol name shown beside it, and ordered
// sections of a heading and paragraphs. Chapters compare and hash by identifier alone.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tx {

struct TXSection {
    QString heading; // as stored, a level prefix ("Beginner · ") included
    QStringList paragraphs;
};

struct TXChapter {
    QString id;
    QString title;
    QString icon;
    QList<TXSection> sections;

    friend bool operator==(const TXChapter& a, const TXChapter& b) { return a.id == b.id; }
};

inline size_t qHash(const TXChapter& c, size_t seed = 0)
{
    return qHash(c.id, seed);
}

} // namespace tx
