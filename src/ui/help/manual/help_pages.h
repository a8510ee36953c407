// The fixed chapters of the help manual in eleven tables, each built once on first use (a
// thread-safe static) and never changed afterwards. TXManual puts them in the manual's order.
#pragma once

#include "ui/help/manual/tx_chapter.h"

namespace tx::HelpPages {

const QList<TXChapter>& chapters1(); // 5 chapters
const QList<TXChapter>& chapters2(); // 7
const QList<TXChapter>& chapters3(); // 11
const QList<TXChapter>& chapters4(); // 4
const QList<TXChapter>& chapters5(); // 5
const QList<TXChapter>& chapters6(); // 4
const QList<TXChapter>& chapters7(); // 1
const QList<TXChapter>& chapters8(); // 3
const QList<TXChapter>& captionsVoice(); // 4
const QList<TXChapter>& lookToolsA(); // 3
const QList<TXChapter>& lookToolsB(); // 2

} // namespace tx::HelpPages
