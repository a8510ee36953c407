// The manual's text as writers keep it: resources/help/manual.md, compiled into the program as
// ":/help/manual.md". A small Markdown subset read line by line:
//   "# Title" starts a chapter; the lines "id: …" and "icon: …" right after it give its identifier
//   and symbol name. "## Heading" starts a section (a level prefix such as "Beginner · " stays part
//   of the heading). Other lines are paragraph text: a blank line ends a paragraph, and the lines
//   of one paragraph are joined with a single blank. A paragraph line that begins with "\" loses
//   that backslash, so a paragraph may begin with "#", "id:" or "<!--". Lines from one starting
//   "<!--" to one ending "-->" are comments for writers.
// Reading is strict about structure (text outside a section, a chapter without id or symbol, a
// repeated id): the fault is reported with its line, so a test of the built-in text catches it.
#pragma once

#include "ui/help/manual/tx_chapter.h"

namespace tx::ManualText {

struct Parsed {
    QList<TXChapter> chapters; // in the text's order; those before a fault when there is one
    QString error; // empty when the whole text was read: "line 12: text before the first section"
};

Parsed parse(const QString& text);

// The built-in manual, read from the resource once on first use (any thread) and immutable
// afterwards. A fault (a programming error the manual's tests catch) is written to the log and
// the chapters read before it are kept.
const QList<TXChapter>& builtIn();

} // namespace tx::ManualText
