// Helpers that keep the manual's tables readable: chapters and sections from UTF-8 literals.
#pragma once

#include "ui/help/manual/tx_chapter.h"

#include <initializer_list>

namespace tx::HelpText {

inline TXSection sec(const char* heading, std::initializer_list<const char*> paragraphs)
{
    TXSection s {QString::fromUtf8(heading), {}};
    for (const char* p : paragraphs)
        s.paragraphs.append(QString::fromUtf8(p));
    return s;
}

inline TXChapter ch(
    const char* id, const char* title, const char* icon, std::initializer_list<TXSection> sections)
{
    return {
        QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(icon), QList<TXSection>(sections)};
}

} // namespace tx::HelpText
