// The help manual: the 50 chapters in reading order (49 fixed ones and "mac", built from this
// computer's hardware report on every read), the level tags a section heading may begin with,
// the search rules the help window uses, and the manual as one self-contained web page.
// The chapters' text, the hardware chapter's included, is resources/help/manual.md (read through
// manual_text.h once, immutable afterwards); reads may come from any thread, the export runs on
// the main thread.
#pragma once

#include "editor/file_dialogs.h"
#include "ui/help/manual/tx_chapter.h"

#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

namespace tx::TXManual {

struct Tag {
    QString prefix; // "Beginner · ": the word, a blank, U+00B7 and a blank
    QString label; // "BEGINNER", what a chip shows
    QString css; // "beg", the web page's class
    std::uint32_t color = 0; // 0xRRGGBB of the chip in the window
};

struct Split {
    std::optional<Tag> tag;
    QString text;
};

// The two level tags, tried in this order.
const QList<Tag>& tags();
// The first tag whose prefix the heading starts with (case-sensitive) and the rest of the heading;
// no tag and the whole heading otherwise.
Split split(const QString& heading);

// The fixed chapters in the manual text's order, then macChapter().
QList<TXChapter> chapters();
// The manual text's "mac" chapter, its first section one paragraph per line of the report.
TXChapter macChapter();
TXChapter macChapter(const QStringList& hardwareReport);
// The chapter with that id; none when there is none.
std::optional<TXChapter> chapter(const QString& id);

// Whether the search text, as typed, is contained in the title, a stored heading or a paragraph,
// ignoring letter case. An empty search matches every chapter. Ids and symbols are not searched.
bool matches(const TXChapter& chapter, const QString& search);
// The chapters that match, in manual order.
QList<TXChapter> list(const QString& search);
// Where the first case-insensitive occurrence of the search lies in a paragraph: (start, length);
// none for an empty search or no occurrence.
std::optional<std::pair<int, int>> firstMatch(const QString& paragraph, const QString& search);

// The application's short version; "1.0" when the application has none.
QString version();
// "&", "<", ">" replaced in that order: text nodes.
QString escapeText(const QString& s);
// "&" then "\"" replaced: attribute values that are not constants of this file.
QString escapeAttribute(const QString& s);
// The manual as one HTML page (no final line feed), without the "mac" chapter; `site` is the
// maker's web page that the header and the footer link to.
QString webPage(const QString& version, const QUrl& site);

struct ExportSeams {
    // The save panel; none when cancelled.
    std::function<std::optional<QUrl>(const FileDialogs::SavePanel&)> save;
    // Shows the written file selected in the file manager.
    std::function<void(const QUrl&)> reveal;
    // The editor's alert (title, message); null: failures are dropped.
    std::function<void(const QString&, const QString&)> alert;
    QString version;
    QUrl site;
};
inline const QString exportName = QStringLiteral("Tavrix Help.html");
inline const QString exportFailed = QStringLiteral("Couldn't save the help page");
// Asks for a file, writes the page atomically and reveals it; a cancelled panel does nothing and a
// failed write raises the alert (the target is left as it was). True when a page was written.
bool exportWebPage(const ExportSeams& seams);

} // namespace tx::TXManual
