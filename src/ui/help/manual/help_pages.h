// The fixed chapters of the help manual in eleven tables, each built once on first use (a
// thread-safe static) and never changed afterwards. TXManual puts them in the manual's order.
#pragma once

#include "ui/help/manual/tx_chapter.h"

namespace tx::HelpPages {

const QList<TXChapter>& part1(); // 5 chapters
const QList<TXChapter>& part2(); // 7
const QList<TXChapter>& part3(); // 11
const QList<TXChapter>& part4(); // 4
const QList<TXChapter>& part5(); // 5
const QList<TXChapter>& part6(); // 4
const QList<TXChapter>& part7(); // 1
const QList<TXChapter>& part8(); // 3
const QList<TXChapter>& captionsVoice(); // 4
const QList<TXChapter>& lookToolsA(); // 3
const QList<TXChapter>& lookToolsB(); // 2

} // namespace tx::HelpPages
