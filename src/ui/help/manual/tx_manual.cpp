/*
 * Serves the manual to the help window and writes it out as a web page. chapters() joins the
 * parsed text, which is shared and fixed, with a hardware chapter built anew on each call;
 * chapter(), list() and webPage() all start from that joined list. split() separates the level tag
 * from a heading for display, while searching works on the heading as stored. exportWebPage()
 * reaches the user through the functions in its seams, so it opens no dialog itself.
 */
#include "ui/help/manual/tx_manual.h"

#include "model/hardware_profile.h"
#include "ui/help/manual/manual_text.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace tx::TXManual {

namespace {

// The chapter built from this computer's hardware report on every read.
const QString macID = QStringLiteral("mac");

// The style sheet of the page, one rule group per line.
const char* const styleLines[] = {
    ":root{--bg:#070a12;--panel:#121827;--text:#eef2f8;--soft:#c9d2e0;--muted:#8a96ab;--accent:#ffae2e;"
    "--accent2:#3fd0ff;--line:#1f2a40}",
    "body{margin:0;background:var(--bg);color:var(--text);font:16px/1.6 -apple-system,BlinkMacSystemFont,"
    "\"Segoe UI\",sans-serif}",
    "header{padding:40px 20px 20px;text-align:center;border-bottom:1px solid var(--line)}",
    "header h1{margin:0;font-size:34px;letter-spacing:-.5px} header p{color:var(--accent);margin:6px 0 0;"
    "font-weight:700;letter-spacing:2px;font-size:12px}",
    "nav{max-width:980px;margin:20px auto;padding:0 16px;display:flex;flex-wrap:wrap;gap:8px}",
    "nav a{color:var(--soft);text-decoration:none;background:var(--panel);border:1px solid var(--line);"
    "padding:6px 12px;border-radius:999px;font-size:14px}",
    "nav a:hover{border-color:var(--accent);color:var(--accent)}",
    "main{max-width:820px;margin:0 auto;padding:0 16px 80px}",
    "section.ch{background:var(--panel);border:1px solid var(--line);border-radius:14px;padding:22px 26px;"
    "margin:22px 0}",
    "h2{margin:0 0 6px;font-size:24px} h3{margin:20px 0 6px;font-size:17px;color:var(--accent2)}",
    "h3 .tag{font-size:11px;letter-spacing:1.5px;padding:2px 8px;border-radius:999px;margin-right:8px;"
    "vertical-align:middle;color:#000}",
    ".beg{background:#7ee08a}.adv{background:var(--accent)}",
    "p{margin:6px 0;color:var(--soft)} "
    "footer{color:var(--muted);text-align:center;font-size:13px;padding:30px}",
};

} // namespace

const QList<Tag>& tags()
{
    static const QList<Tag> list {
        {QString::fromUtf8("Beginner · "), QStringLiteral("BEGINNER"), QStringLiteral("beg"), 0x7EE08A},
        {QString::fromUtf8("Advanced · "), QStringLiteral("ADVANCED"), QStringLiteral("adv"), 0xFFAE2E},
    };
    return list;
}

// "Beginner · First steps" gives the BEGINNER tag and "First steps". "beginner · First steps"
// gives no tag and comes back whole.
Split split(const QString& heading)
{
    for (const Tag& tag : tags())
        if (heading.startsWith(tag.prefix, Qt::CaseSensitive))
            return {tag, heading.mid(tag.prefix.size())};
    return {std::nullopt, heading};
}

QList<TXChapter> chapters()
{
    QList<TXChapter> all;
    // The text's own "mac" chapter is skipped wherever it stands, because macChapter() adds the
    // filled one at the end. Without the test the id would appear twice.
    for (const TXChapter& c : ManualText::builtIn())
        if (c.id != macID)
            all.append(c);
    all.append(macChapter());
    return all;
}

TXChapter macChapter()
{
    return macChapter(HardwareProfile::report());
}

TXChapter macChapter(const QStringList& hardwareReport)
{
    // Starts with the bare id, so a chapter comes back even when the text has none for it.
    // Otherwise c becomes a copy, and filling in the report leaves the shared built-in list
    // unchanged.
    TXChapter c {macID, {}, {}, {}};
    for (const TXChapter& text : ManualText::builtIn())
        if (text.id == macID)
            c = text;
    // The manual's text leaves the first section empty for the report.
    if (c.sections.isEmpty())
        c.sections.append(TXSection {});
    // Replaces the paragraphs of the first section alone; its heading and the later sections stay
    // as written. first() needs a section to exist, hence the append above.
    c.sections.first().paragraphs = hardwareReport;
    return c;
}

// Goes through chapters(), so looking up a fixed chapter also builds the hardware report. The
// result is a copy that the caller may keep.
std::optional<TXChapter> chapter(const QString& id)
{
    for (const TXChapter& c : chapters())
        if (c.id == id)
            return c;
    return std::nullopt;
}

bool matches(const TXChapter& chapter, const QString& search)
{
    if (search.isEmpty())
        return true;
    if (chapter.title.contains(search, Qt::CaseInsensitive))
        return true;
    // The stored heading still has its level prefix, so a search for "beginner" finds each chapter
    // with a section of that level.
    for (const TXSection& s : chapter.sections) {
        if (s.heading.contains(search, Qt::CaseInsensitive))
            return true;
        for (const QString& p : s.paragraphs)
            if (p.contains(search, Qt::CaseInsensitive))
                return true;
    }
    return false;
}

QList<TXChapter> list(const QString& search)
{
    QList<TXChapter> out;
    for (const TXChapter& c : chapters())
        if (matches(c, search))
            out.append(c);
    return out;
}

// Searching "Press Play" for "play" gives (6, 4). Both numbers count UTF-16 units, as QString
// does, and the length is that of the search text.
std::optional<std::pair<int, int>> firstMatch(const QString& paragraph, const QString& search)
{
    if (search.isEmpty())
        return std::nullopt;
    const qsizetype at = paragraph.indexOf(search, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return std::pair<int, int>(int(at), int(search.size()));
}

QString version()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("1.0") : v;
}

QString escapeText(const QString& s)
{
    QString out = s;
    // The ampersand has to go first. "a<b" becomes "a&lt;b"; if "&" were replaced last, the result
    // would be "a&amp;lt;b" and the reader would see the entity instead of the sign.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

// Meant for values inside double quotes, where a bare quote would end the attribute. The ampersand
// goes first here too, or the one in "&quot;" would be escaped again.
QString escapeAttribute(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

QString webPage(const QString& version, const QUrl& site)
{
    // Escaped once here and used for both the header and the footer link.
    const QString href = escapeAttribute(site.toString());
    QStringList head {
        QStringLiteral(
            "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
            "content=\"width=device-width, initial-scale=1\">"),
        QString::fromUtf8("<title>Tavrix Help · Kalmora</title>"),
        QStringLiteral("<style>"),
    };
    for (const char* line : styleLines)
        head.append(QString::fromUtf8(line));
    head.append(QStringLiteral("</style></head><body>"));
    head.append(QStringLiteral("<header><h1>TAVRIX</h1><p>BY <a href=\"") + href
        + QString::fromUtf8("\">KALMORA</a> · KLMR · THE COMPLETE MANUAL · VERSION ") + version
        + QStringLiteral("</p></header>"));

    QList<TXChapter> list = chapters();
    // The hardware chapter describes the computer the program runs on, so it has no place in a
    // page meant for other readers. Removing it before both loops keeps the links and the sections
    // in step.
    list.removeIf([](const TXChapter& c) { return c.id == QStringLiteral("mac"); });
    QString page = head.join(QLatin1Char('\n'));
    page += QStringLiteral("\n<nav>");
    // Each link's "#id" and the id of the section below come from the same field, so they have to
    // be written alike for the link to work.
    for (const TXChapter& c : list)
        page += QStringLiteral("<a href=\"#") + c.id + QStringLiteral("\">") + escapeText(c.title)
            + QStringLiteral("</a>");
    page += QStringLiteral("</nav><main>");
    for (const TXChapter& c : list) {
        page += QStringLiteral("<section class=\"ch\" id=\"") + c.id + QStringLiteral("\"><h2>")
            + escapeText(c.title) + QStringLiteral("</h2>");
        for (const TXSection& s : c.sections) {
            const Split parts = split(s.heading);
            page += QStringLiteral("<h3>");
            // The tag's css value is the class that picks the chip's colour, so a new tag also
            // needs a rule in styleLines. A heading without a tag gets no span.
            if (parts.tag)
                page += QStringLiteral("<span class=\"tag ") + parts.tag->css + QStringLiteral("\">")
                    + parts.tag->label + QStringLiteral("</span>");
            page += escapeText(parts.text) + QStringLiteral("</h3>");
            for (const QString& p : s.paragraphs)
                page += QStringLiteral("<p>") + escapeText(p) + QStringLiteral("</p>");
        }
        page += QStringLiteral("</section>");
    }
    page += QStringLiteral("</main><footer>Tavrix is made by <a href=\"") + href
        + QString::fromUtf8("\">Kalmora</a> · KLMR. Free software under the GNU GPL, version 3 or later.")
        + QStringLiteral("</footer></body></html>");
    return page;
}

bool exportWebPage(const ExportSeams& seams)
{
    FileDialogs::SavePanel panel;
    panel.allowed.mimeTypes = {QStringLiteral("text/html")};
    panel.allowed.extensions = {QStringLiteral("html")};
    panel.nameField = exportName;
    // A missing save function counts as a cancelled panel. Both end without an alert, as does a
    // target that is not a local file.
    const std::optional<QUrl> target = seams.save ? seams.save(panel) : std::nullopt;
    if (!target || !target->isLocalFile())
        return false;
    const QByteArray data = webPage(seams.version, seams.site).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target in commit(), so an earlier
    // export survives a failure.
    QSaveFile file(target->toLocalFile());
    QString error;
    // Each step runs only if the one before it succeeded, and error stays empty on success. A
    // short write counts as a failure and is cancelled, so that the partial page never replaces
    // the target.
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (file.write(data) != data.size()) {
        error = file.errorString();
        file.cancelWriting();
    } else if (!file.commit())
        error = file.errorString();
    if (!error.isEmpty()) {
        if (seams.alert)
            seams.alert(exportFailed, error);
        return false;
    }
    // Runs after commit() has succeeded, when the file is in place under its final name.
    if (seams.reveal)
        seams.reveal(*target);
    return true;
}

} // namespace tx::TXManual
